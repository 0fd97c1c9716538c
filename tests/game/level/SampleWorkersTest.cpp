// The sample's building scenes against the models their descriptions make:
// every scene of a building that runs processes carries its workers
// display, whose figures stand inside the building's cells and below the
// place of its process bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/math/BoundBox.h"
#include "engine/mesh/GSceneFile.h"
#include "tests/support/TestSupport.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/meshgen/MeshSet.h"
#include "tools/meshgen/PeopleMeshes.h"

namespace {

const cXmlNode* Attribute(const cXmlNode* element, const std::string& name) {
    return element ? element->FindAttribute(name) : nullptr;
}
std::string AttributeText(const cXmlNode* element, const std::string& name) {
    const cXmlNode* attribute = Attribute(element, name);
    return attribute ? attribute->m_value : std::string();
}

// The direct child element of that name, or null.
const cXmlNode* NamedChild(const cXmlNode& parent, const std::string& name) {
    for (const cXmlNode* child = parent.GetFirstChild(); child; child = child->GetNext())
        if (AttributeText(child, "name") == name)
            return child;
    return nullptr;
}

// The x and y of a "local" matrix's translation (its 10th and 11th numbers).
void Translation(const cXmlNode* element, float& x, float& y) {
    std::istringstream numbers(AttributeText(element, "local"));
    float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (float& v : m)
        numbers >> v;
    x = m[9];
    y = m[10];
}

// The drawn bounds of a model of the buildings' descriptions.
cBoundBox DrawnBounds(meshgen::cMeshSet& set, const std::string& name) {
    cBoundBox box;
    if (const meshgen::sModelEntry* entry = set.FindModel(name))
        for (const meshgen::sTriangle& t : entry->model.GetTriangles())
            for (const meshgen::sCorner& corner : t.corners)
                box.AddPoint(meshgen::ToWorld(corner.position));
    return box;
}

// The bounds of every mesh the people's description makes, from the file it writes.
bool PeopleMeshBounds(std::map<std::string, cBoundBox>& out, std::string& error) {
    gscenefix::cGSceneBuilder builder;
    peoplegen::cPalette palette;
    const std::string text = test::ReadFile(test::SourceDir() + "/tools/meshgen/people/people.txt");
    if (!peoplegen::BuildPeople(text, builder, palette, "people_palette", &error))
        return false;
    const std::string bytes = builder.BuildBytes(&error);
    cGSceneFile file;
    if (bytes.empty() ||
        !file.Read(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &error))
        return false;
    for (const cGSceneMeshRecord& record : file.tables.meshes)
        out[file.tables.GetString(record.name)] = record.bounds;
    return true;
}

bool LoadScene(const std::filesystem::path& path, cXmlDocument& document) {
    const std::string text = test::ReadFile(path.string());
    cMemoryStream stream(text.data(), static_cast<uint32_t>(text.size()));
    return document.Load(stream, path.string());
}

TEST(SampleBuildingScenes, EveryBuildingShowsItsWorkersInItsCellsBelowItsBar) {
    meshgen::cMeshSet buildings;
    std::string error;
    ASSERT_TRUE(meshgen::ReadMeshText(test::ReadFile(test::SourceDir() + "/tools/scenec/sample/buildings.txt"),
                                      buildings, &error))
        << error;
    const cBoundBox barFrame = DrawnBounds(buildings, "bar_frame");
    ASSERT_FALSE(barFrame.IsEmpty());
    std::map<std::string, cBoundBox> people;
    ASSERT_TRUE(PeopleMeshBounds(people, error)) << error;

    const std::filesystem::path level = test::SourceDir() + "/data/level";
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(level)) {
        cXmlDocument document;
        if (entry.path().extension() != ".rscene" || !LoadScene(entry.path(), document))
            continue;
        // The document's root is the scene's element.
        const cXmlNode* root = &document.GetRoot();
        // A building that runs processes has the place of its bar.
        if (!NamedChild(*root, "pb"))
            continue;
        ++scenes;
        SCOPED_TRACE(entry.path().filename().string());
        const cXmlNode* meter = NamedChild(*root, "workers");
        ASSERT_NE(meter, nullptr) << "no workers display";
        EXPECT_EQ(meter->m_name, "touristmetr");

        // Its figure: the first child of the scene it names, a model of the people.
        cXmlDocument figureScene;
        const std::string sceneName = AttributeText(meter, "scene");
        ASSERT_TRUE(LoadScene(level / (sceneName + ".rscene"), figureScene)) << "no scene \"" << sceneName << "\"";
        ASSERT_NE(figureScene.GetRoot().GetFirstChild(), nullptr);
        const std::string figureModel = AttributeText(figureScene.GetRoot().GetFirstChild(), "model");
        ASSERT_EQ(figureModel.rfind("people.", 0), 0u) << figureModel;
        ASSERT_TRUE(people.count(figureModel.substr(7))) << "people.txt makes no " << figureModel;
        const cBoundBox& figure = people[figureModel.substr(7)];

        // The row: its model's bounds where the scene puts it.
        const std::string rowModel = AttributeText(meter, "model");
        ASSERT_EQ(rowModel.rfind("buildings.", 0), 0u) << rowModel;
        cBoundBox row = DrawnBounds(buildings, rowModel.substr(10));
        ASSERT_FALSE(row.IsEmpty()) << rowModel;
        float x = 0.0f, y = 0.0f;
        Translation(meter, x, y);
        row.min.x += x, row.max.x += x, row.min.y += y, row.max.y += y;
        const float feet = (row.min.y + row.max.y) * 0.5f;

        const std::string lotModel = AttributeText(NamedChild(*root, "lot"), "model");
        const meshgen::sModelEntry* lot = buildings.FindModel(lotModel.substr(lotModel.find('.') + 1));
        ASSERT_TRUE(lot && lot->hasFootprint) << lotModel;
        const float* cells = lot->footprint;
        EXPECT_GE(row.min.x, cells[0]);
        EXPECT_LE(row.max.x, cells[2]);
        EXPECT_GE(feet + figure.min.y, cells[1]) << "the feet stand in the building's cells";
        EXPECT_LE(feet + figure.max.y, cells[3]) << "the heads stay in the building's cells";
        EXPECT_GE(row.max.x - row.min.x, figure.max.x - figure.min.x) << "a figure fits without squeezing";

        float barX = 0.0f, barY = 0.0f;
        Translation(NamedChild(*root, "pb"), barX, barY);
        EXPECT_LT(feet + figure.max.y, barY + barFrame.min.y) << "the heads stay under the bar";
    }
    EXPECT_GT(scenes, 10);
}

} // namespace
