#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>

// Small measuring helpers the benches share.
namespace bench {

// CPU time of the calling thread, in milliseconds.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Runs the event loop for that long.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The size this process measures when a bench runs each size apart (below): the value after "--size".
inline std::optional<QString> sizeArgument(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return std::nullopt;
}

// Runs this program again with "--size <size>" for each size, one after another: memory one size holds, or
// caches it warms, would otherwise flatter the next. Each run's output is printed once it ends and handed to
// `seen`, for figures that compare sizes. Returns 0 when every run returned 0, and prints PASS or FAIL for the
// whole. Call it before making an application object.
inline int eachSizeApart(int argc, char **argv, const QStringList &sizes,
                         const std::function<void(const QString &size, const QByteArray &output)> &seen = {})
{
    QCoreApplication application(argc, argv);
    QStringList failed;
    for (const QString &size : sizes) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--size"), size});
        const bool ended = run.waitForFinished(-1);
        const QByteArray output = run.readAllStandardOutput();
        std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
        std::fflush(stdout);
        if (seen)
            seen(size, output);
        if (!ended || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
            failed.append(size);
    }
    if (failed.isEmpty())
        std::printf("PASS\n");
    else
        std::printf("FAIL (%s)\n", qPrintable(failed.join(QStringLiteral(", "))));
    return failed.isEmpty() ? 0 : 1;
}

} // namespace bench
