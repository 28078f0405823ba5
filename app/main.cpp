// The courseware: one full-screen window showing the shell's scene.
#include <QApplication>
#include <QDateTime>

#include "app/kinds.h"
#include "stage/headless.h"
#include "stage/startfault.h"
#include "stage/window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Maple Math");

    const stage::DataFolders& data = stage::programData();
    stage::SceneLibrary library(data.content, data.voice);
    stage::Registry registry;
    // Both registrations come before loadStart below, so the kinds are bound by the time the start
    // scene loads.
    courseware::registerKinds(registry);
    stage::registerStartFault(registry);
    stage::RealClock clock;
    // Seeded from the time in milliseconds, so runs started at different moments get different
    // seeds.
    stage::SeededRandom random(static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch()));
    stage::QtSoundBackend sound;
    stage::Stage st(library, registry, clock, random, sound);

    stage::StageWidget window(st);
    window.setWindowTitle("Maple Math");
    // State 0 is windowed, 1 is full screen, and any other value ends the program. The state is
    // stored before the window changes.
    st.windowRequest = [&](int state) {
        st.windowState = state;
        if (state == 0) {
            window.showWindowed();
        } else if (state == 1) {
            window.showFull();
        } else {
            QApplication::quit();
        }
    };

    auto shell = std::make_shared<stage::Holder>(st);
    shell->setName("start");
    st.root().addChild(shell);
    window.showFull();
    // Without its start scene the program says what is missing, and where it looked.
    stage::loadStart(*shell, st, data);
    window.schedule();
    int rc = QApplication::exec();
    // The event loop has ended but the stage and window still exist, so the shell unloads and the
    // stage is processed by hand once more before the locals are destroyed.
    shell->unload();
    st.process();
    return rc;
}
