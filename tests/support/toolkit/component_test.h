#pragma once

#include "support/forms/form_fixture.h"
#include "toolkit/common.h"

namespace toolkit {

/// The forms' runtime, with components made from templates written to the content folder:
///
///     const auto image = Add<Image>(R"("Image": {}, "ImageCustom": {}")");
class ComponentTest : public FormTest {
 protected:
  void SetUp() override { StartForms(); }

  /// The first T of a new object under the root, made of these components (a template's "components", without the
  /// braces).
  template <class T>
  Ptr<T> Add(std::string_view components) {
    const std::string name = Format("thing{0}.template", ++m_Things);
    content.Write(name, "{\"components\": {" + std::string(components) + "}}");
    return AssetManager::InstantiateAsset(name, root)->FindComponent<T>();
  }

 private:
  int m_Things = 0;
};

}  // namespace toolkit
