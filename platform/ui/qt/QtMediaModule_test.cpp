#include "ui/qt/QtMediaModule.h"

#include <QAbstractScrollArea>
#include <gtest/gtest.h>

#include "support/ui/TestOutside.h"
#include "ui/core/MediaBackend.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Services.h"
#include "ui/qt/QtWindow.h"

namespace {

// A scrolled host, as the program's page view is.
struct ScrolledHost {
    ScrolledHost() : window(&area) {
        area.resize(320, 240);
        area.show();
    }
    QAbstractScrollArea area;
    plat::QtWindow window;
};

TEST(QtMediaModule, PlayersComeFromTheModuleBesideTheProgramOnlyWhenItLoads) {
    plat::InstallQtMediaModule();
    ScrolledHost host;
    {
        plat::test::TestModuleLoader nothing;
        plat::ScopedServices services{plat::Services{nullptr, nullptr, nullptr, nullptr, &nothing}};
        EXPECT_EQ(plat::CreateMediaBackend(&host.window), nullptr);
        EXPECT_EQ(nothing.asked(), std::vector<std::string>{plat::kMediaModuleFile});
    }
    plat::DlModuleLoader beside;  // the test runs from the program folder
    plat::ScopedServices services{plat::Services{nullptr, nullptr, nullptr, nullptr, &beside}};
    std::unique_ptr<plat::MediaBackend> player = plat::CreateMediaBackend(&host.window);
    ASSERT_NE(player, nullptr);
    // The picture lives in the viewport, where the view paints.
    const int before = int(host.area.viewport()->children().size());
    EXPECT_GE(before, 1);
    player->setGeometry({10, 10, 110, 90});
    EXPECT_EQ(player->geometry().width(), 100);
    player.reset();
    EXPECT_LT(int(host.area.viewport()->children().size()), before);
    EXPECT_EQ(plat::MediaSurfaceParent(nullptr), nullptr);
}

}  // namespace
