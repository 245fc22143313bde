// Where to make a soda.
#include "binding/base/data_provider_of.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/resource/resource_jumps.h"
#include "rules/table/resource.schema.h"

namespace project {

/// The conversion formula of the entity that makes the soda; 0 for what is no soda.
class DPResourceJumpForSodaMake : public RebuiltProvider<Int64> {
  REFLECTED(DPResourceJumpForSodaMake);

  Input<Int64> tidDataProvider;
  int64_t entityTid = 0;

  Ref<Object> Initialize() override {
    Watch(tidDataProvider);
    const auto rules = ResourceManager::ExternalAction();
    const Tid soda = *tidDataProvider;
    const bool isSoda = rules && rules->IsResourceType(soda, ResourceTypeCode::SODA);
    return Int64::New(isSoda ? ConversionFormula(soda, entityTid) : 0);
  }
};

DESCRIBE(DPResourceJumpForSodaMake, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(tidDataProvider))
    .Field(FIELD(entityTid));

}  // namespace project
