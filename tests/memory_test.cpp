// What the stage keeps between screens: a bounded number of parsed scenes, and a screen whose
// scene has left the cache lives on with its instance.
#include "tests/support.h"

using testing_support::Courseware;

TEST(SceneCache, AShownScreenOutlivesItsSceneLeavingTheCache) {
    Courseware c;
    stage::Clip* root = testing_support::openScreen(c, "menu/lession14/mofa");
    ASSERT_NE(root, nullptr);
    std::shared_ptr<const stage::SceneDef> shown = root->scene()->defPtr();
    // Every other scene asked for: the story's definition leaves the cache.
    std::string err;
    for (const auto& path : testing_support::contentScreens()) {
        if (path != "menu/lession14/mofa") {
            EXPECT_NE(c.library->scene(path, err), nullptr) << err;
        }
    }
    EXPECT_NE(c.library->scene("menu/lession14/mofa", err), shown) << "parsed again";
    // The story plays on and paints from its own definition.
    for (int i = 0; i < 48; ++i) c.advance(1000.0 / 12);
    EXPECT_GT(root->currentFrame(), 40);
    QImage img = c.render(640, 360);
    EXPECT_FALSE(img.isNull());
    // And the shell opens it again from the new definition.
    c.openPath(14, "caidan");
    c.openPath(14, "mofa");
    ASSERT_NE(c.screenRoot(), nullptr);
    EXPECT_EQ(c.screenRoot()->scene()->def().sourceFile, shown->sourceFile);
}
