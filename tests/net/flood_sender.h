// Floods for the station-network tests: sender threads on loopback sockets of their own, and the
// longest time the GUI thread's event loop did not turn while they send.
#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A sender thread on a loopback socket of its own: datagrams made by Make(number) to the
// loopback broadcast address, Rate a second (0: as fast as the socket takes them) for DurationMs.
class TFloodSender {
public:
    TFloodSender(quint16 Port, int Rate, int DurationMs, std::function<QByteArray(qint64)> Make)
    {
        FThread = std::thread([this, Port, Rate, DurationMs, Make] {
            const int fd = socket(AF_INET, SOCK_DGRAM, 0);
            const int on = 1;
            setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(Port);
            to.sin_addr.s_addr = htonl(0x7FFFFFFF);  // 127.255.255.255
            using Clock = std::chrono::steady_clock;
            const Clock::time_point start = Clock::now();
            const Clock::time_point stop = start + std::chrono::milliseconds(DurationMs);
            for (qint64 i = 0; Clock::now() < stop; ++i) {
                if (Rate > 0)
                    std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000 / Rate));
                const QByteArray bytes = Make(i);
                if (sendto(fd, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<sockaddr *>(&to),
                           sizeof to) > 0)
                    ++Sent;
            }
            close(fd);
            Done = true;
        });
    }
    ~TFloodSender() { FThread.join(); }
    std::atomic<qint64> Sent{0};
    std::atomic<bool> Done{false};

private:
    std::thread FThread;
};

// Runs the event loop until every sender is done; the longest interval between the ticks of a
// 10 ms timer meanwhile.
inline qint64 LongestGapWhile(const std::vector<TFloodSender *> &Senders)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (std::all_of(Senders.begin(), Senders.end(), [](TFloodSender *Sender) { return Sender->Done.load(); }))
            loop.quit();
    });
    heartbeat.start();
    loop.exec();
    return longest;
}

