// The desktop program started as a person starts it, with two probes for
// the benchmark: the moment its window first paints the QR code, on the
// system-wide monotonic clock so the caller can count from its own start of
// the process, and what one refresh of the window costs. It prints both as
// one JSON line, then runs on, idle, until it is killed.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "zenvel/platform/real_ops.hpp"
#include "zenvel/qt/shell.hpp"

namespace {

double clock_seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Mean cost of one refresh, over enough calls to see past the clock.
double refresh_microseconds(zenvel::ZVApp& app) {
    constexpr int kCalls = 1000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) app.refresh_ui();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kCalls;
}

// Reports, once, the first paint of the QR label that has an image.
class FirstQrPaint : public QObject {
public:
    explicit FirstQrPaint(zenvel::ZVApp& app) : app_(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || reported_) return false;
        auto* qr = qobject_cast<QLabel*>(watched);
        if (!qr || qr->objectName() != "lbl_qr" || qr->pixmap().isNull()) return false;
        reported_ = true;
        const double shown = clock_seconds(CLOCK_MONOTONIC);
        // The processor time spent until then is the part of the start-up
        // that other work on the machine does not stretch.
        const double cpu = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
        // After this paint has finished.
        QTimer::singleShot(0, [this, shown, cpu] {
            std::printf("{\"qr_painted\":%.6f,\"cpu_until_qr\":%.6f,\"refresh_us\":%.1f}\n", shown, cpu,
                        refresh_microseconds(app_));
            std::fflush(stdout);
        });
        return false;
    }

private:
    zenvel::ZVApp& app_;
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    zenvel_qt::Shell shell;
    zenvel::AppOptions options;
    options.tray = false;
    zenvel::ZVApp& app = shell.start(std::make_shared<zenvel::RealOps>(), std::move(options));
    // Installed after the first build and refresh: those run before the
    // window's first paint, which is what the probe waits for.
    FirstQrPaint probe(app);
    qt.installEventFilter(&probe);
    return qt.exec();
}
