#include "rules/structure/records/extensions.h"

namespace rules {

// Content may name the collection as well as its wrapper.
#define PROJECT_DEFINE_EXTENSION(Class, message, ...) \
  DEFINE_STRUCTURE(Class)                             \
  ON_LOAD(CollectionOf##Class) { TypeOf<__VA_ARGS__>(); }
PROJECT_FOR_EACH_EXTENSION(PROJECT_DEFINE_EXTENSION)

}  // namespace rules
