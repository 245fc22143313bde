#include "support/project/scene_world.h"
#include "project/common.h"

#include "rules/structure/protobuf_utility.h"

namespace project {

pb::any_value scene_world::Encoded(Ptr<Object> value) {
  return ProtobufUtility::Encode(ProtobufUtility::ToCode(value), value);
}

DESCRIBE(ScenePlayerStub, "Test.Scene").Field(FIELD(safe));

}  // namespace project
