/*
 * Plays, dresses and draws a sample figure, checking its bones, events, skins and pixels. The
 * fixture writes the sample's files, loads its data and puts a world skeleton in the scene; giving
 * that component the data builds the skeleton that tests reach through Rig. Time moves in quarter
 * seconds, which binary fractions hold exactly, so track times can be compared for equality. Skin
 * tests look at the sprite a slot shows, while drawing tests scale the figure by 100 and read
 * pixels. The last test feeds broken files to the loader.
 */
#include "display/animation/animator.h"
#include "display/common.h"
#include "display/skeleton/bone_link.h"
#include "display/skeleton/skin_composer.h"
#include "display/skeleton/ui_skeleton.h"
#include "engine/assets/scenes.h"
#include "support/display/drawing_test.h"
#include "support/display/sample_skeleton.h"
#include "support/display/ui_test.h"

namespace display {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Positions in the sample skeleton's lists of bones and slots; a change to the order there must be
// made here too.
constexpr int kArmBone = 1, kHandBone = 2;
constexpr int kToolSlot = 2, kHatSlot = 3;

class SkeletonTest : public DrawingTest {
 protected:
  SkeletonTest() : DrawingTest(400, 160) {
    // The files must be written before the data is asked for by name.
    WriteSampleSkeleton(content);
    data = Assets::Require<SkeletonData>("figure");
    figure = SceneObject::Create("Figure")->AddComponent<WorldSkeleton>();
    figure->SetData(data);
  }

  Skeleton& Rig() const { return *figure->GetSkeleton(); }
  // An empty slot gives an empty name, so tests can compare it like any other.
  std::string ShownIn(int slot) const {
    return Rig().AttachmentOf(slot) ? Rig().AttachmentOf(slot)->sprite->Name() : "";
  }
  static void StepQuarters(int count) { StepFrames(count, 0.25); }

  TempContent content;
  Ref<SkeletonData> data;
  // Weak, because one test destroys the figure while it is playing and then checks that this
  // reference has become empty.
  Weak<WorldSkeleton> figure;
};

TEST_F(SkeletonTest, MeshesBendWithTheirBones) {
  const auto armVertex = [&](int index) { return Rig().Pieces()[1].mesh.vertices.at(index).position.XY(); };
  EXPECT_EQ(armVertex(4), (Vec2{0.8f, 0.63f}));

  // A start fraction of 1 poses the figure at the animation's end at once, without a frame being
  // stepped. The arm has then turned by 90 degrees.
  figure->Play("wave", false, 1);
  EXPECT_EQ(Rig().SolvedPose(kHandBone).origin.XY(), (Vec2{0.2f, 1}));
  EXPECT_EQ(armVertex(0), (Vec2{0.27f, 0.7f}));
  EXPECT_EQ(armVertex(2), (Vec2{0.235f, 1.035f})) << "half way between where each bone would have it";
  EXPECT_EQ(armVertex(4), (Vec2{-0.1f, 1.07f}));

  Rig().scale.x = -1;
  // Changing the skeleton's scale does not touch a mesh that is already built; the refresh
  // rebuilds it, now mirrored across.
  figure->Refresh();
  EXPECT_EQ(armVertex(0), (Vec2{-0.27f, 0.7f}));
}

// Bow lasts half a second. The five steps of the looping play, 1.25 seconds, complete two passes;
// the play that does not loop starts at 0.375 and completes once. Playing bow over bow reports no
// change of animation, so only the first play adds one to the story.
TEST_F(SkeletonTest, CompletesOnceAPassAndLetsHandlersPlay) {
  std::vector<std::string> story;
  figure->OnComplete.Add([&] { story.push_back("complete"); });
  figure->OnFrameEvent.Add([&](const std::string& name) { story.push_back(name); });
  figure->OnAnimationChanged.Add([&](std::string from, std::string to) { story.push_back(from + ">" + to); });

  figure->Play("bow", true);
  StepQuarters(5);
  figure->Play("bow", false, 0.75f);
  StepQuarters(5);
  EXPECT_THAT(std::exchange(story, {}),
              ElementsAre(">bow", "doff", "complete", "doff", "complete", "doff", "complete"));
  // Track time runs on past the end of an animation that does not loop: 0.75 of half a second is
  // 0.375, plus 1.25 seconds is 1.625.
  EXPECT_EQ(figure->TrackTime(), 1.625);
  EXPECT_EQ(ShownIn(kHatSlot), "");

  // This handler was added after the one that records, so the story has the completion before the
  // change to wave. Starting another animation from within the event must not complete bow twice.
  figure->OnComplete.Add([&] { figure->Play("wave", true); });
  figure->Play("bow", false);
  // An unknown name is logged and leaves bow playing, as the completion in the story shows.
  figure->Play("missing", true);
  StepQuarters(2);
  EXPECT_THAT(story, ElementsAre("doff", "complete", "bow>wave"));
  EXPECT_EQ(ShownIn(kHatSlot), "cap");
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr(R"(no animation "missing")")));

  figure->SetEnabled(false);
  StepQuarters(2);
  // Wave began at 0 in the handler, and a disabled figure's time stands still.
  EXPECT_EQ(figure->TrackTime(), 0);
  figure->SetEnabled(true);
  // The figure is destroyed from within its own event, during its own update. The remaining steps
  // must get by without it, and the error count must stay at the one for the missing animation.
  figure->OnComplete.Add([&] { DestroyNow(figure->Owner()); });
  StepQuarters(9);
  EXPECT_FALSE(figure);
  EXPECT_EQ(log.Errors().size(), 1);
}

TEST_F(SkeletonTest, AStartOutsideTheAnimationIsItsBeginning) {
  // NaN fails every comparison, so a range check that only looks for values below 0 or above 1
  // would let it through.
  for (const float fraction : {-0.5f, INFINITY, NAN}) {
    figure->Play("wave", false, fraction);
    EXPECT_EQ(figure->TrackTime(), 0) << fraction;
  }
}

TEST_F(SkeletonTest, ARefreshThatAHandlerAsksForWaitsForTheNext) {
  int updates = 0;
  figure->OnMeshUpdated.Add([&] {
    // If the inner refresh ran at once, the handler would call itself until updates reached 3
    // within the first refresh. The limit keeps such a failure from recursing without end.
    if (++updates < 3) figure->Refresh();
  });
  figure->Refresh();
  EXPECT_EQ(updates, 1);
  figure->Refresh();
  EXPECT_EQ(updates, 2);
}

TEST_F(SkeletonTest, AnotherFieldChangedLeavesTheAnimationPlaying) {
  figure->Play("bow", true);
  StepQuarters(1);
  ASSERT_EQ(figure->TrackTime(), 0.25);
  figure->NotifyFieldsChanged();
  EXPECT_EQ(figure->TrackTime(), 0.25);
  EXPECT_EQ(figure->AnimationName(), "bow");
}

TEST_F(SkeletonTest, DataGivenToAFigureAlreadyInPlayBuildsItAtOnce) {
  const Ptr<WorldSkeleton> late = SceneObject::Create("Late")->AddComponent<WorldSkeleton>();
  StepFrames(1);
  ASSERT_FALSE(late->GetSkeleton());
  // The figure has already been through a frame without data, so nothing later would be sure to
  // build the skeleton; setting the data has to do it.
  late->SetData(data);
  ASSERT_TRUE(late->GetSkeleton());
  EXPECT_TRUE(Same(late->GetSkeleton()->Data(), data));
}

// Look is worn first and merged into afterwards, and the slots follow without its being set again.
// Taking party away uncovers the default skin's cap, while the axe from the other merge stays.
TEST_F(SkeletonTest, SkinsMergeOverTheDefault) {
  const auto look = Make<SkeletonSkin>("look");
  Rig().SetSkin(look);
  look->Merge(*data->FindSkin("party"));
  look->Merge(*data->FindSkin("axe"));
  EXPECT_EQ(ShownIn(kHatSlot), "party_hat");
  look->Subtract(*data->FindSkin("party"));
  EXPECT_EQ(ShownIn(kHatSlot), "cap");
  EXPECT_EQ(ShownIn(kToolSlot), "axe");

  // The skins in the data refuse changes; a look is put together in a skin made for it, as above.
  EXPECT_THROW(data->FindSkin("party")->Merge(*look), Error);
  EXPECT_THROW(Rig().SetSkinByName("missing"), KeyError);
  figure->SetInitialSkin("party");
  // The initial skin is only read when the skeleton is built, so it shows after the rebuild and
  // not before.
  EXPECT_EQ(ShownIn(kHatSlot), "cap");
  figure->Rebuild();
  EXPECT_EQ(ShownIn(kHatSlot), "party_hat");
}

TEST_F(SkeletonTest, AComposedSkinSwapsItsPiecesAndStartsFromTheWornSkinWithoutThemAll) {
  enum { kHat, kTool };
  SkinComposer dressed("dressed", 2);
  const std::pair<int, std::string> pieces[] = {{kHat, "party"}, {kTool, "axe"}};
  dressed.Create(*figure, pieces);
  EXPECT_TRUE(Same(Rig().Skin(), dressed.Skin()));
  EXPECT_EQ(ShownIn(kHatSlot), "party_hat");
  EXPECT_EQ(ShownIn(kToolSlot), "axe");
  EXPECT_EQ(dressed.SetPiece(*figure, kTool, "axe"), SkinComposer::Change::Same);
  // An empty name takes the piece out, which counts as a change, and the default skin's cap shows
  // again.
  EXPECT_EQ(dressed.SetPiece(*figure, kHat, ""), SkinComposer::Change::Changed);
  EXPECT_EQ(ShownIn(kHatSlot), "cap");
  // A piece that does not exist also removes the one worn before: the axe goes, and its name is
  // forgotten.
  EXPECT_EQ(dressed.SetPiece(*figure, kTool, "missing"), SkinComposer::Change::Missing);
  EXPECT_EQ(ShownIn(kToolSlot), "") << "the slot is emptied";
  EXPECT_EQ(dressed.PieceName(kTool), "");
  EXPECT_EQ(dressed.SetPiece(*figure, kHat, "party"), SkinComposer::Change::Changed);
  EXPECT_EQ(ShownIn(kHatSlot), "party_hat");
  EXPECT_EQ(dressed.SetPiece(*figure, kTool, "axe"), SkinComposer::Change::Changed);
  AddPixelCamera({0.2f, 0.2f, 0.2f, 1});
  figure->GetTransform()->SetLocalPosition({80, 10, 0});
  figure->GetTransform()->SetLocalScale({100, 100, 1});
  const Bitmap picture = DrawFrame();
  SaveScreenshot("composed_skin");
  EXPECT_THAT(picture.Pixel(80, 110), IsAbout({0, 255, 0, 255})) << "the party hat, drawn";

  // Not all pieces there: the start is what the figure wears, here its initial skin.
  figure->SetInitialSkin("axe");
  figure->Rebuild();
  SkinComposer partial("partial", 2);
  const std::pair<int, std::string> some[] = {{kHat, "party"}, {kTool, "nope"}};
  // One missing piece rejects the whole set: party exists, yet it is not put on, and the hat stays
  // the cap.
  partial.Create(*figure, some);
  EXPECT_EQ(ShownIn(kToolSlot), "axe");
  EXPECT_EQ(ShownIn(kHatSlot), "cap");
  EXPECT_FALSE(partial.Piece(kHat));

  // Wearing nothing yet, or a skin of no name, it starts from the initial skin.
  for (const Ref<SkeletonSkin>& worn : {Ref<SkeletonSkin>(), Make<SkeletonSkin>("")}) {
    Rig().SetSkin(worn);
    SkinComposer bare("bare", 2);
    bare.Create(*figure, some);
    EXPECT_EQ(ShownIn(kToolSlot), "axe") << (worn ? "unnamed" : "none");
  }
}

// With no skin of its own yet, or on a figure that has no skeleton yet, a composer leaves the figure as it is.
TEST_F(SkeletonTest, AComposerWithNothingToApplyLeavesTheFigureAlone) {
  SkinComposer unmade("unmade", 2);
  EXPECT_EQ(ShownIn(kHatSlot), "cap");
  // The missing piece is still reported, but no skin is made for it and the figure's hat stays.
  EXPECT_EQ(unmade.SetPiece(*figure, 0, "missing", true), SkinComposer::Change::Missing);
  EXPECT_FALSE(unmade.Skin());
  EXPECT_EQ(ShownIn(kHatSlot), "cap");

  const Ptr<WorldSkeleton> bare = SceneObject::Create("Bare")->AddComponent<WorldSkeleton>();
  SkinComposer early("early", 2);
  // Without a skeleton there is nothing to dress, but the composer's own skin is made all the
  // same.
  early.Create(*bare, {});
  EXPECT_TRUE(early.Skin());
  EXPECT_FALSE(bare->GetSkeleton());
}

TEST_F(SkeletonTest, LinksFollowBonesOrScaleThem) {
  figure->GetTransform()->SetLocalPosition({5, 0, 0});
  const Ptr<BoneLink> link = SceneObject::Create("Box", figure->Owner())->AddComponent<BoneLink>();
  link->bone = "hand";
  figure->Play("wave", false, 0.5f);
  // Half way through wave the arm is turned by 45 degrees. The hand lies 0.3 along it from (0.2,
  // 0.7), and the figure's own position adds 5 across.
  EXPECT_EQ(link->GetTransform()->Position().XY(), (Vec2{5.2f, 0.7f} + Vec2::FromDegrees(45) * 0.3f));
  EXPECT_NEAR(link->GetTransform()->Angles().z, 45, 1e-3);

  // Override writes the link's scale to the bone, so both are 2. Follow writes the bone's scale to
  // the link, which goes back from 2 to 1; this also shows that the override does not stay on the
  // bone.
  for (const auto [mode, width] : {std::pair{BoneLink::Mode::Override, 2.f}, {BoneLink::Mode::Follow, 1.f}}) {
    link->mode = mode;
    link->GetTransform()->SetLocalScale({2, 1, 0});
    StepFrames();
    EXPECT_EQ(link->GetTransform()->LocalScale().x, width);
    EXPECT_EQ(Rig().LocalPose(kHandBone).scale.x, width);
  }
}

// The skeleton plays the animation named like the animator's state, at the animator's time. Half
// of the one second clip gives 45 of wave's 90 degrees; after a restart a quarter gives 22.5, and
// three more quarters reach the end and the transition to bow.
TEST_F(SkeletonTest, FollowsAnAnimator) {
  content.Write("a.scene", R"({"objects": {"Hero": {"components": {
    "WorldSkeleton": {"data": "figure", "follows": "."},
    "Animator": {"controller": {"layers": {"Base": {"states": {
      "wave": {"clip": {"length": 1}, "transitions": [{"to": "bow"}]}, "bow": {"clip": {"length": 1}}}}}}}}}}})");
  figure = Scenes::Load("a")->Roots().at(0)->FindComponent<WorldSkeleton>();
  StepQuarters(2);
  EXPECT_EQ(Rig().LocalPose(kArmBone).angle, 45);
  figure->FindComponent<Animator>()->Play("wave");
  StepQuarters(1);
  EXPECT_EQ(Rig().LocalPose(kArmBone).angle, 22.5f);
  StepQuarters(3);
  EXPECT_EQ(figure->AnimationName(), "bow");
  // Following the animator, an event is raised as its time passes, and not again each frame after.
  int doffs = 0;
  figure->OnFrameEvent.Add([&](const std::string& name) { doffs += name == "doff"; });
  StepQuarters(8);
  EXPECT_EQ(doffs, 1);
}

TEST_F(SkeletonTest, DrawsInTheWorldAndInTheUi) {
  AddPixelCamera({0.2f, 0.2f, 0.2f, 1});
  figure->GetTransform()->SetLocalPosition({80, 10, 0});
  figure->GetTransform()->SetLocalScale({100, 100, 1});
  Rig().SetSkinByName("axe");
  figure->Play("wave", false, 0.25f);

  const Ptr<UISkeleton> portrait = AddRect(AddCanvas(), "Portrait", {80, -70}, {})->Owner()->AddComponent<UISkeleton>();
  // Set before the data, the initial skin is there when the skeleton is built, so no rebuild is
  // needed.
  portrait->SetInitialSkin("party");
  portrait->SetData(data);
  portrait->Play("wave", false, 0.7f);
  portrait->SetColor({1, 0.5f, 1, 1});

  const Bitmap picture = DrawFrame();
  SaveScreenshot("skeletons");
  EXPECT_THAT(picture.Pixel(80, 40), IsAbout({0, 0, 255, 255}));
  EXPECT_THAT(picture.Pixel(80, 100), IsAbout({255, 0, 0, 255}));
  EXPECT_THAT(picture.Pixel(280, 40), IsAbout({0, 0, 255, 255}));
  // The party hat's green is halved by the portrait's colour: 255 times 0.5 is about 128.
  EXPECT_THAT(picture.Pixel(280, 110), IsAbout({0, 128, 0, 255}));

  const Ref<Material> unblue = Material::Default()->Copy();
  unblue->SetMainColor({1, 1, 0, 1});
  // The override is looked up by the material the renderer shares. The replacement multiplies blue
  // by 0, so the blue arm turns black.
  figure->materialOverrides.Add(figure->GetRenderer()->SharedMaterial(), unblue);
  EXPECT_THAT(DrawFrame().Pixel(80, 40), IsAbout({0, 0, 0, 255}));
  figure->materialOverrides.Clear();
  StepFrames();
  figure->GetRenderer()->OwnMaterial()->SetMainColor({1, 1, 0.5f, 1});
  EXPECT_THAT(DrawFrame().Pixel(80, 40), IsAbout({0, 0, 128, 255}));

  // The room that the portrait takes on its canvas follows its scale.
  portrait->GetMesh();
  const float width = portrait->DrawnRect().width;
  ASSERT_GT(width, 0);
  portrait->pixelsPerUnit *= 2;
  portrait->NotifyFieldsChanged();
  portrait->GetMesh();
  EXPECT_NEAR(portrait->DrawnRect().width, 2 * width, 0.01f);
}

// The pieces' slots are counted afresh with each mesh: once two materials become one, no piece may keep a slot that
// has gone.
TEST_F(SkeletonTest, AnOverrideOntoAnotherPiecesMaterialDrawsBothWithIt) {
  AddPixelCamera({0.2f, 0.2f, 0.2f, 1});
  figure->GetTransform()->SetLocalPosition({80, 10, 0});
  figure->GetTransform()->SetLocalScale({100, 100, 1});
  const Ref<Material> dim = Material::Default()->Copy();
  dim->SetMainColor({0.5f, 0.5f, 0.5f, 1});
  const Ptr<SkeletonAttachment> cap = Rig().AttachmentOf(kHatSlot);
  // The cap gets a material of its own, so the figure needs two material slots until the override
  // below maps the other one to dim as well.
  Rig().OwnSkin()->Set(kHatSlot, "hat", cap->WithSprite(cap->sprite, dim));
  Bitmap picture = DrawFrame();
  EXPECT_THAT(picture.Pixel(80, 40), IsAbout({0, 0, 255, 255}));
  EXPECT_THAT(picture.Pixel(80, 100), IsAbout({128, 0, 0, 255}));

  figure->materialOverrides.Add(figure->GetRenderer()->SharedMaterial(), dim);
  picture = DrawFrame();
  EXPECT_THAT(picture.Pixel(80, 40), IsAbout({0, 0, 128, 255}));
  // The cap is still 128, not 64: it is drawn with dim once, as before the override.
  EXPECT_THAT(picture.Pixel(80, 100), IsAbout({128, 0, 0, 255}));
}

TEST_F(SkeletonTest, RefusesMistakesAndSaysWhere) {
  // The smallest valid start, one bone and one slot, so that each case built on it fails only for
  // its own mistake.
  const std::string rig = R"("bones": {"a": {}}, "slots": {"s": ["a"]}, )";
  const std::pair<std::string, std::string> cases[] = {
      {R"("bones": {"a": ["b"], "b": {}})", R"(bones: a: there is no earlier bone "b")"},
      {R"("slots": {"s": ["z"]})", R"(slots: s: there is no bone "z")"},
      {R"("bones": {"a": {}}, "slots": {"s": ["a", "z"]})", R"(slots: s: no skin has an attachment "z")"},
      {rig + R"("skins": {"x": {"z": {"p": "cap"}}})", R"(there is no slot "z")"},
      {rig + R"("skins": {"x": {"s": {"p": {"sprite": "cap", "triangles": [0, 1, 4]}}}})", "triangles"},
      {rig + R"("skins": {"x": {"s": {"p": {"sprite": "cap", "triangles": [], "points": [[[0, 0], {"z": 1}]]}}}})",
       R"(no bone "z")"},
      {rig + R"("animations": {"w": {"bones": {"z": {}}}})", R"(animations: w: z: there is no bone "z")"},
      {rig + R"("animations": {"w": {"slots": {"s": {"attachment": [[0, "z"]]}}}})", R"(attachment "z")"},
  };
  for (const auto& [members, message] : cases) {
    content.Write("bad.skeleton", "{" + members + "}");
    // Cleared before each load, so that the log must hold exactly one error, naming both the file
    // and the place of the mistake.
    log.Clear();
    EXPECT_FALSE(Assets::Load<SkeletonData>("bad"));
    EXPECT_THAT(log.Errors(), ElementsAre(testing::AllOf(HasSubstr("bad.skeleton"), HasSubstr(message))));
  }
}

}  // namespace
}  // namespace display
