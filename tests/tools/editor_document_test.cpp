#include "editor/level_document.h"
#include "editor/palette.h"
#include "editor/part_edits.h"
#include "level_tool/level_source.h"
#include "platform/content/content.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kast::editor {
namespace {

namespace fs = std::filesystem;

TEST(LevelDocument, OpeningAndSavingEveryLevelChangesNoByte) {
    const std::vector<std::string> sources = level_tool::SourceFiles();
    ASSERT_GE(sources.size(), 30u);
    for (const std::string& file : sources) {
        const std::string path = Content::Root() + "/" + file;
        std::string before;
        ASSERT_TRUE(level_tool::ReadTextFile(path, before));
        LevelDocument doc;
        std::string error;
        ASSERT_TRUE(doc.Load(path, error)) << error;
        EXPECT_FALSE(doc.dirty());
        EXPECT_EQ(doc.Text(), before) << file << " would change on a save without an edit";
    }
}

TEST(LevelDocument, UndoAndRedoWalkTheHistoryAndKnowTheSavedState) {
    const fs::path file = fs::temp_directory_path() / ("kast_doc_" + std::to_string(::getpid()) + ".json");
    LevelDocument doc;
    doc.New(BlankLevel());
    EXPECT_TRUE(doc.dirty()); // a new level is unsaved until it has a file
    std::string error;
    ASSERT_TRUE(doc.SaveAs(file.string(), error)) << error;
    EXPECT_FALSE(doc.dirty());
    const std::string saved = doc.Text();

    doc.Apply("Place Wall", [](Json& d) { AddPart(d, FindPaletteEntry("Wall")->node, {1.0f, 2.0f}); });
    doc.Apply("Nothing", [](Json&) {});
    EXPECT_EQ(doc.UndoLabel(), "Place Wall"); // an edit that changes nothing is no step
    doc.Apply("Move", [](Json& d) { MoveParts(d, {4}, {0.25f, 0.0f}); });
    EXPECT_EQ(Parts(doc.doc())[4]["position"], Json::array({1.25, 2.0}));
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Parts(doc.doc())[4]["position"], Json::array({1.0, 2.0}));
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(doc.dirty()); // back where it was saved
    EXPECT_EQ(doc.Text(), saved);
    EXPECT_FALSE(doc.Undo());
    ASSERT_TRUE(doc.Redo());
    ASSERT_TRUE(doc.Redo());
    EXPECT_FALSE(doc.Redo());
    EXPECT_EQ(Parts(doc.doc())[4]["position"], Json::array({1.25, 2.0}));
    // A new edit after an undo drops what could be redone.
    ASSERT_TRUE(doc.Undo());
    doc.Apply("Delete", [](Json& d) { RemoveParts(d, {4}); });
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_EQ(PartCount(doc.doc()), 4u);
    fs::remove(file);
}

TEST(PartEdits, PlacingCopyingMovingAndTurningKeepTheFileTidy) {
    Json doc = BlankLevel();
    // Names stay unique; a free pin's end travels with it; a rope brings its manager.
    const size_t pin = AddPart(doc, FindPaletteEntry("Free pin (slides and back)")->node, {0.5f, 1.0f});
    EXPECT_EQ(Parts(doc)[pin]["override"][""]["StickBarrier"]["vEndPos"], Json::array({1.7, 1.0}));
    MoveParts(doc, {pin}, {0.1f, -0.2f});
    EXPECT_EQ(Parts(doc)[pin]["position"], Json::array({0.6, 0.8}));
    EXPECT_EQ(Parts(doc)[pin]["override"][""]["StickBarrier"]["vEndPos"], Json::array({1.8, 0.8}));
    const std::vector<size_t> copies = DuplicateParts(doc, {pin}, {0.0f, 1.0f});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(Parts(doc)[copies[0]]["name"], "FreePin2");
    AddPart(doc, FindPaletteEntry("Rope with a weight")->node, {0.0f, 1.0f});
    AddPart(doc, FindPaletteEntry("Rope with a weight")->node, {1.0f, 1.0f});
    int managers = 0;
    for (const Json& p : Parts(doc)) {
        managers += p.value("prefab", std::string()) == "mechanics/rope_manager" ? 1 : 0;
    }
    EXPECT_EQ(managers, 1);

    const size_t wall = AddPart(doc, FindPaletteEntry("Wall")->node, {0.0f, 0.0f});
    RotateParts(doc, {wall}, 90.0f);
    RotateParts(doc, {wall}, 135.0f);
    EXPECT_EQ(Parts(doc)[wall]["rotation"], -135);
    RotateParts(doc, {wall}, 135.0f);
    EXPECT_FALSE(Parts(doc)[wall].contains("rotation")); // a full turn writes nothing
    ASSERT_TRUE(ResizePart(doc, wall, {1.23456f, 0.3f}));
    EXPECT_EQ(Parts(doc)[wall]["components"][0]["size"], Json::array({1.2346, 0.3}));
    EXPECT_EQ(Parts(doc)[wall]["components"][1]["size"], Json::array({1.2346, 0.3}));
    EXPECT_FALSE(ResizePart(doc, pin, {1.0f, 1.0f})); // a prefab keeps its template's size

    // Fields land in the component for a file's own object, in the override for an instance.
    SetPartField(Parts(doc)[wall], "", "ShapeRenderer", 0, "color", "#112233");
    EXPECT_EQ(Parts(doc)[wall]["components"][1]["color"], "#112233");
    SetPartField(Parts(doc)[pin], "Head", "HeadStick", 0, "continueDetect", true);
    EXPECT_EQ(Parts(doc)[pin]["override"]["Head"]["HeadStick"]["continueDetect"], true);
    SetPartKey(Parts(doc)[wall], "tag", "Wall_Bottom");
    std::vector<std::string> keys;
    for (auto it = Parts(doc)[wall].begin(); it != Parts(doc)[wall].end(); ++it) {
        keys.push_back(it.key());
    }
    // A new key takes the place level files give it.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "tag", "position", "components"}));
}

} // namespace
} // namespace kast::editor
