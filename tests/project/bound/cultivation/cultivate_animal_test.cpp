/*
 * Binds a DRCultivateLoadAnimal renderer to a map of animal records and checks which objects
 * appear under the pen. The tests change records inside OnWorker and then step frames, because an
 * object is placed some frames after the change that asks for it. Templates come from a temporary
 * content folder, so a test can withhold one to make a load fail or rewrite one to make the placed
 * object recognisable. The order of changes and frames matters: the loading tests act between the
 * frame that starts a load and the one that delivers it.
 */
#include "engine/assets/assets.h"
#include "engine/assets/load_queue.h"
#include "project/common.h"
#include "project/fight/sprite_marks/sprite_build_highlight.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/animals.schema.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {

/// Counts the objects made of the template it is in.
class CountedAnimal : public Component {
  REFLECTED(CountedAnimal);

 public:
  static inline int s_Made = 0;

 protected:
  void OnCreated() override { ++s_Made; }
};
DESCRIBE(CountedAnimal, "Tests");

namespace {

using binding::AddBound;
using binding::Given;
using State = CultivateAnimalStateCode;

class CultivatedAnimals : public logic::FeatureTest {
 protected:
  void SetUp() override {
    // The Goose row names a template that SetUp does not write, so its load fails until a test
    // supplies the content.
    StartFeature("", R"(
table CultivatePrimaryAnimalInfoTable
  Chick = 60  animal_template="chick"
  Goose = 61  animal_template="goose"
)");
    content.Write("chick.template", R"({"components": {}})");
    content.Write("dead.template", R"({"components": {}})");
    animals = DRAnimals::New();
    pen = SceneObject::Create("Pen");
    renderer = AddListening("DRCultivateLoadAnimal",
                            {{"dataProvider", Given(animals)}, {"deadTemplate", std::string("dead")}}, pen);
  }
  using DRAnimals = Dictionary<int64_t, DSAnimal>;

  // Hands back what the map holds after the write, not the record built here, so that a later
  // change reaches the record in the slot.
  Ref<DSAnimal> Animal(int64_t slot, Named kind, int64_t state) {
    const Ref<DSAnimal> animal = DSAnimal::New();
    OnWorker([&] {
      animal->Members().Tid->SetValue(Id(kind));
      animal->Members().State->SetValue(state);
      animals->SetItem(slot, animal);
    });
    return animals->GetItem(slot);
  }
  void SetState(Ptr<DSAnimal> animal, int64_t state) {
    OnWorker([&] { animal->Members().State->SetValue(state); });
  }
  /// The objects under the pen, by name.
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    for (const Ptr<SceneObject>& child : pen->Children()) names.push_back(child->Name());
    return names;
  }
  // Lets a change be heard and its load finish. Tests that look at a load still under way step
  // single frames instead.
  void Arrive() {
    Settle();
    StepFrames(5);
  }

  engine::TempContent content;
  Ref<DRAnimals> animals;
  Ptr<SceneObject> pen;
  Ptr<DataRenderer> renderer;
};

TEST_F(CultivatedAnimals, HatchedAnimalsShowAndADeadOneTakesItsPlace) {
  Animal(1, "Chick", State::INCUBATE_STATE);
  const Ref<DSAnimal> chick = Animal(2, "Chick", State::OUTPUT_STATE);
  Arrive();
  ASSERT_EQ(Shown().size(), 1u) << "only the hatched one";
  const std::string hatched = pen->Child(0)->Name();
  // Moves the animal to a distinctive place, so that the check after the swap can tell a position
  // handed on from a default one.
  pen->Child(0)->GetTransform()->SetPosition({4, 5, 6});
  SetState(chick, State::DEAD_STATE);
  Arrive();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(pen->Child(0)->Name(), hatched) << "the dead template";
  EXPECT_EQ(pen->Child(0)->GetTransform()->Position(), (Vec3{4, 5, 6})) << "where it stood";
  OnWorker([&] { animals->DelItem(2); });
  Settle();
  EXPECT_TRUE(Shown().empty());
}

TEST_F(CultivatedAnimals, AFailedLoadMayBeAskedForAgainAndWhatArrivesAfterDisposalGoes) {
  const Ref<DSAnimal> goose = Animal(1, "Goose", State::OUTPUT_STATE);  // its template is missing
  Arrive();
  EXPECT_TRUE(Shown().empty());
  content.Write("goose.template", R"({"components": {}})");
  // The paused state shows an animal just as the output state does, so what differs from the first
  // try is that the template now exists.
  SetState(goose, State::OUTPUT_PAUSE_STATE);
  Arrive();
  EXPECT_EQ(Shown().size(), 1u) << "the slot was not left loading";

  Animal(2, "Chick", State::OUTPUT_STATE);
  StepFrames(1);  // heard: the chick starts loading
  renderer->SetEnabled(false);
  EXPECT_TRUE(Shown().empty()) << "disposal destroys what was placed";
  StepFrames(10);
  EXPECT_TRUE(Shown().empty()) << "and what arrives afterwards";
}

TEST_F(CultivatedAnimals, ARecordRemovedWhileItLoadsStillMarksItsObject) {
  content.Write("dead.template", R"({"components": {"SpriteBuildHighlightExt": {}}})");
  Arrive();
  // One load a frame, so that the dead chick's comes a frame after its removal is heard.
  const double budget = engine::LoadQueue::Budget();
  // The budget is shared by all loading, so it is put back on leaving the test, also when an
  // ASSERT returns early.
  ScopeExit restore([budget] { engine::Assets::SetLoadBudget(budget); });
  engine::Assets::SetLoadBudget(-1);
  Animal(1, "Chick", State::OUTPUT_STATE);
  const Ref<DSAnimal> dead = Animal(2, "Chick", State::DEAD_STATE);
  OnWorker([&] { dead->Members().Owner->SetValue(77); });
  StepFrames(1);  // heard: both start loading
  OnWorker([&] { animals->DelItem(2); });
  StepFrames(1);  // the live chick arrives; the removal finds no object
  ASSERT_EQ(Shown().size(), 1u);
  Arrive();
  ASSERT_EQ(Shown().size(), 2u) << "what arrives after the removal is placed";
  const Ptr<SpriteBuildHighlightExt> highlight = pen->Child(1)->FindInChildren<SpriteBuildHighlightExt>();
  ASSERT_TRUE(highlight);
  EXPECT_EQ(highlight->HighlightId(), 77) << "the building of the record it was asked for";

  // A dead record that comes to the slot afterwards is shown by an object of its own.
  const Ref<DSAnimal> next = Animal(2, "Chick", State::DEAD_STATE);
  OnWorker([&] { next->Members().Owner->SetValue(88); });
  Arrive();
  // Still two: the object for 88 has replaced the one marked 77, which had no record left in the
  // map.
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(pen->Child(1)->FindInChildren<SpriteBuildHighlightExt>()->HighlightId(), 88);
}

// A slot heard of again while its animal loads is not loaded twice.
TEST_F(CultivatedAnimals, AnAnimalThatChangesWhileItLoadsIsMadeOnce) {
  content.Write("chick.template", R"({"components": {"CountedAnimal": {}}})");
  CountedAnimal::s_Made = 0;
  // An incubating animal shows nothing, so the changes below are the first to ask for an object.
  const Ref<DSAnimal> chick = Animal(1, "Chick", State::INCUBATE_STATE);
  Arrive();
  OnWorker([&] {
    chick->Members().State->SetValue(State::OUTPUT_STATE);  // it hatches
    chick->Members().State->SetValue(State::OUTPUT_PAUSE_STATE);
  });
  Arrive();
  EXPECT_EQ(Shown().size(), 1u);
  // Counting children is not enough: a second object made and then destroyed would still leave one
  // under the pen.
  EXPECT_EQ(CountedAnimal::s_Made, 1);
}

}  // namespace
}  // namespace project
