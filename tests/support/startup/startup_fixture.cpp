/*
 * Writes the content that a boot needs, a scene whose Startup component names the template
 * "Start", that template and a zip with one table, then boots the engine on it and steps frames to
 * see what start-up does.
 */
#include "support/startup/startup_fixture.h"

#include <future>

#include "engine/assets/scenes.h"
#include "engine/frame/application.h"
#include "engine/sdk/zip_writer.h"

namespace startup {

StartupTest::StartupTest() {
  content.Write("Boot.scene", R"({"objects": {"Startup": {"components": {"Startup": {"template": "Start"}}}}})");
  content.Write("Start.template", "{}");
  WriteZip(content.Root() / "Table.bytes", {{"a.txt", "built in"}});
}

StartupTest::~StartupTest() { Application::Shutdown(); }

void StartupTest::Boot() {
  Startup::Install();
  Application::Start([] { Scenes::Load("Boot"); });
}

bool StartupTest::Started() const { return static_cast<bool>(Scene::Find<Startup>()->Owner()->FindChild("Start")); }

std::string StartupTest::AwaitTable(const std::string& name) {
  // Shared with the callback, which may outlive this call when StepUntil gives up before the table
  // is answered.
  const auto answer = std::make_shared<std::promise<std::string>>();
  std::future<std::string> text = answer->get_future();
  Startup::LoadTable(name, [answer](const std::string& given) { answer->set_value(given); });
  const auto answered = [&] { return text.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  return StepUntil(answered) ? text.get() : "(never answered)";
}

}  // namespace startup
