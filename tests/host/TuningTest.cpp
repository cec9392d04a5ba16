// Live tuning without a window: fields with defaults, edits that apply at once, undo, and saving
// into the map or the object's template.
#include "host/Tuning.h"

#include "player/Player.h"
#include "solids/MovingPlatform.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace ledge::host {
namespace {

// The hero sets no properties, so its fields start at their defaults. The lift takes its class and
// size from lift.tx. One test compares a whole saved file with this text plus an insertion, so its
// layout matters as well.
const char* const kMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="20" height="10" tilewidth="16" tileheight="16" infinite="0" nextlayerid="2" nextobjectid="4">
 <objectgroup id="1" name="Objects">
  <object id="1" name="hero" type="Player" x="40" y="120">
   <point/>
  </object>
  <object id="2" name="lift" template="lift.tx" x="96" y="100"/>
  <object id="3" name="manager" type="GameManager" x="0" y="0">
   <point/>
  </object>
 </objectgroup>
</map>
)";

// No Speed is given here, so a Speed found in a saved file can only come from an edit.
const char* const kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<template>
 <object type="MovingPlatform" width="32" height="8"/>
</template>
)";

// GoogleTest builds a new fixture for each test, so edits and saved files do not carry over from
// one test to another.
class TuningTest : public ::testing::Test {
  protected:
    // Both files have to exist before the load, because the map names its template by a relative
    // path.
    void SetUp() override {
        map = folder.write("level.tmx", kMap);
        folder.write("lift.tx", kTemplate);
        level = content::loadLevelFile(map);
    }
    // Finds a field of the selected object by its property name. ADD_FAILURE does not stop the
    // test, so the first field is returned to keep the reference valid; select an object first, so
    // that the list has one.
    const TuningField& field(Tuning& t, const std::string& property) {
        for (const TuningField& f : t.fields())
            if (f.prefab.property == property) return f;
        ADD_FAILURE() << "no field " << property;
        return t.fields().front();
    }
    Player& hero() { return *level.player->getComponent<Player>(); }

    test::ScratchFolder folder;
    std::filesystem::path map;
    content::Level level;
};

TEST_F(TuningTest, EditsApplyAtOnceAndUndo) {
    Tuning t(level);
    ASSERT_TRUE(t.select(1));
    // With nothing set in the map, the loaded value is the default and setInMap is false.
    const TuningField& jump = field(t, "JumpSpeed");
    EXPECT_EQ(jump.prefab.defaultText, "135");
    EXPECT_EQ(jump.loaded, "135");
    EXPECT_FALSE(jump.setInMap);

    // edit answers with an error text, empty when the value was taken. Its last argument is the
    // frame that goes into the recording.
    EXPECT_EQ(t.edit(jump, "152.5", 30), "");
    EXPECT_EQ(hero().JumpSpeed, 152.5f);
    EXPECT_EQ(t.valueOf(jump), "152.5");
    EXPECT_NE(t.edit(jump, "fast", 31), "") << "a value that does not parse is refused";
    EXPECT_EQ(hero().JumpSpeed, 152.5f);

    t.undo(40);
    EXPECT_EQ(hero().JumpSpeed, 135.0f);
    // One undo uses up the history, so the refused "fast" left no step of its own.
    EXPECT_FALSE(t.canUndo());
    t.redo(50);
    EXPECT_EQ(hero().JumpSpeed, 152.5f);
    // The three entries are the edit at frame 30, the undo at 40 and the redo at 50; the refused
    // edit is not among them. The undo is recorded with the value it brought back, so replaying
    // the entries in order repeats the session.
    ASSERT_EQ(t.recorded().size(), 3u) << "undo and redo are recorded as edits of their own";
    EXPECT_EQ(t.recorded()[1].frame, 40);
    EXPECT_EQ(t.recorded()[1].value, "135");
    EXPECT_EQ(t.recorded()[2].property, "JumpSpeed");
    EXPECT_EQ(t.recorded()[2].mapId, 1u);
}

TEST_F(TuningTest, ThePlayersTwoBoxesAreFieldsOfTheirOwn) {
    Tuning t(level);
    ASSERT_TRUE(t.select(1));
    EXPECT_EQ(field(t, "collider.size").prefab.defaultText, "8,14");
    EXPECT_EQ(field(t, "duckCollider.offset").prefab.defaultText, "0,-5");
    EXPECT_EQ(t.edit(field(t, "duckCollider.size"), "8,6", 10), "");
    EXPECT_EQ(hero().myDuckingCollider->size, Vec2(8.0f, 6.0f));
    EXPECT_EQ(hero().myNormalCollider->size, Vec2(8.0f, 14.0f)) << "the other box is untouched";

    // A taller standing box keeps the player's feet where they were, as a map value would.
    const ColliderBox before = hero().myNormalCollider->bounds();
    // Growing the height from 14 to 20 moves the lower edge down by 3 if the centre stays put, so
    // the box has to be shifted up by 3 as it grows.
    EXPECT_EQ(t.edit(field(t, "collider.size"), "8,20", 11), "");
    const ColliderBox after = hero().myNormalCollider->bounds();
    EXPECT_EQ(after.center.y - after.extents.y, before.center.y - before.extents.y);
    // The sprite holder sits at the feet, so it has to agree with the lower edge of the new box.
    EXPECT_EQ(hero().SpriteHolder->position().y, after.center.y - after.extents.y);
}

TEST_F(TuningTest, SavingWritesOnlyWhatChangedAndTheMapLoadsWithIt) {
    Tuning t(level);
    t.select(1);
    EXPECT_FALSE(t.unsaved());
    ASSERT_EQ(t.edit(field(t, "JumpSpeed"), "152.5", 0), "");
    ASSERT_TRUE(t.unsaved());

    // filesToSave only returns paths and texts. Writing them and calling markSaved are left to the
    // caller, as done below.
    const std::vector<SavedFile> files = t.filesToSave(false);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, map);
    std::string expected = kMap;
    // The 15 is the length of the searched text, so the insertion goes right behind the '>' of the
    // hero's opening tag, ahead of its point element.
    expected.replace(expected.find("x=\"40\" y=\"120\">") + 15, 0,
                     "\n   <properties>\n    <property name=\"JumpSpeed\" type=\"float\" value=\"152.5\"/>\n"
                     "   </properties>");
    EXPECT_EQ(files[0].text, expected);
    t.markSaved();
    EXPECT_FALSE(t.unsaved());

    // The edited level already holds 152.5, so only a separate load from disk shows that the file
    // carries it.
    test::writeFile(map, files[0].text);
    const content::Level reloaded = content::loadLevelFile(map);
    EXPECT_EQ(reloaded.player->getComponent<Player>()->JumpSpeed, 152.5f);

    t.undo(1);
    EXPECT_TRUE(t.unsaved()) << "undoing a saved edit is a change to save";
    // The undone value is written out as 135 although that is the default, since the saved map
    // holds 152.5 and has to be overruled.
    EXPECT_NE(t.filesToSave(false)[0].text.find("value=\"135\""), std::string::npos);
}

// Ticking off every layer of a layer set is the empty set, in the panel, in the saved map and in a
// recording, not "nothing said" (which would bring the default back on reload).
TEST_F(TuningTest, AnEmptyLayerSetIsAValueThatSavesAndLoads) {
    Tuning t(level);
    t.select(1);
    ASSERT_EQ(t.edit(field(t, "ladder_layer"), "", 5), "");
    // The layers are bits of a mask, so a set with none of them is 0.
    EXPECT_EQ(hero().ladder_layer, 0u);
    ASSERT_EQ(t.recorded().size(), 1u);
    EXPECT_EQ(t.recorded()[0].value, "");
    const std::vector<SavedFile> files = t.filesToSave(false);
    ASSERT_EQ(files.size(), 1u);
    test::writeFile(map, files[0].text);
    EXPECT_EQ(content::loadLevelFile(map).player->getComponent<Player>()->ladder_layer, 0u) << files[0].text;
}

TEST_F(TuningTest, ATemplateValueIsAnOverrideUnlessSavedToTheTemplate) {
    Tuning t(level);
    ASSERT_TRUE(t.select(2));
    ASSERT_EQ(t.edit(field(t, "Speed"), "12,0", 0), "");
    // placed is indexed from 0 in map order, so the lift with id 2 is at index 1.
    EXPECT_EQ(level.placed[1].root->getComponent<MovingPlatform>()->Speed, Vec2(12.0f, 0.0f));

    const std::vector<SavedFile> override = t.filesToSave(false);
    ASSERT_EQ(override.size(), 1u);
    EXPECT_EQ(override[0].path, map);
    EXPECT_NE(override[0].text.find("<property name=\"Speed\" value=\"12,0\"/>"), std::string::npos);

    // The edit is still unsaved, since asking for files changes nothing, so the same edit can be
    // requested for the other target. Only the template comes back this time, and the map gets no
    // override beside it.
    const std::vector<SavedFile> intoTemplate = t.filesToSave(true);
    ASSERT_EQ(intoTemplate.size(), 1u);
    EXPECT_EQ(intoTemplate[0].path, folder / "lift.tx");
    EXPECT_NE(intoTemplate[0].text.find("<property name=\"Speed\" value=\"12,0\"/>"), std::string::npos);
}

TEST_F(TuningTest, AReloadKeepsTheSelection) {
    Tuning t(level);
    t.select(2);
    ASSERT_EQ(t.edit(field(t, "Speed"), "12,0", 0), "");
    // The edit was never written, so the file still lacks Speed and the new level starts without
    // it.
    content::Level reloaded = content::loadLevelFile(map);
    // The selection is carried over by map id, because the objects of the old level are not those
    // of the new one.
    t.rebind(reloaded);
    EXPECT_EQ(t.selected(), 2u);
    EXPECT_EQ(t.selectedObject()->className, "MovingPlatform");
    EXPECT_FALSE(t.unsaved()) << "the file is the truth after a reload";
    // The hero's position is taken from the old level, which works because both were loaded from
    // the same file. A point with nothing near it gives id 0.
    EXPECT_EQ(t.objectAt(level.placed[0].root->position().xy() + Vec2(3.0f, 0.0f), 8.0f), 1u);
    EXPECT_EQ(t.objectAt({-500.0f, -500.0f}, 8.0f), 0u);
}

} // namespace
} // namespace ledge::host
