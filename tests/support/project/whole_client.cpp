/*
 * Appends ProjectInitialize to the managers already in the list, and takes none out.
 */
#include "support/project/whole_client.h"
#include "project/common.h"

#include "project/initialize/project_initialize.h"

namespace project {

void WholeClientTest::Compose(std::vector<const TypeInfo*>& managers) {
  managers.push_back(&TypeOf<ProjectInitialize>());
}

}  // namespace project
