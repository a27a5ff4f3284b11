/*
 * Sets up the one QApplication the Qt tests share, and runs its events until a condition holds.
 * The first call to ensureQtApp creates the application, choosing the offscreen platform unless
 * QT_QPA_PLATFORM is already set, and then calls platform::initUiThread.
 */
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>

#include "platform/qt/ui_thread_qt.h"

namespace testsupport {

QApplication& ensureQtApp() {
  static QApplication* app = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // These are static because QApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "vantrel_tests";
    static char* argv[] = {name, nullptr};
    auto* created = new QApplication(argc, argv);  // lives until the process ends
    platform::initUiThread();
    return created;
  }();
  return *app;
}

bool pumpEventsUntil(int ms, const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  // Checks done again after each round of up to 5 ms of events and a 0.2 ms sleep.
  while (!done() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
  return done();
}

}  // namespace testsupport
