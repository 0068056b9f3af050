// Descriptors: the one owner closes what it holds exactly once, and the reads and writes a run makes on a
// pipe carry the errno of their failure, go on after a signal that asks nothing and end on one that asks
// the run to stop.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/descriptor.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/interruption.h"
#include "platform/pending_file.h"
#include "support/temp_dir.h"

namespace pelk::platform {
namespace {

std::atomic<int> g_asked{0}; // deliveries of the signal that asks nothing

bool IsOpenDescriptor(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(DescriptorOwner, ClosesWhatItHoldsOnceWhereverItMoves)
{
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const int first = fds[0];
    const int second = fds[1];
    {
        Descriptor owner(first);
        Descriptor moved(std::move(owner));
        EXPECT_FALSE(owner.isOpen());
        EXPECT_EQ(moved.get(), first);
        Descriptor other(second);
        other = std::move(moved); // the one it held goes, it holds the moved one
        EXPECT_FALSE(IsOpenDescriptor(second));
        EXPECT_TRUE(IsOpenDescriptor(first));
        EXPECT_TRUE(other.close());
        EXPECT_FALSE(other.isOpen());
        EXPECT_TRUE(other.close()); // nothing left to close
    }
    EXPECT_FALSE(IsOpenDescriptor(first));
}

// A pipe, and a thread that reads or writes on it until the main thread sends it a signal while it waits.
class PipeWaitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InstallInterruptHandlers();
        struct sigaction asksNothing {};
        asksNothing.sa_handler = [](int) { ++g_asked; };
        sigemptyset(&asksNothing.sa_mask);
        asksNothing.sa_flags = 0; // as the run's own handlers: a waiting call returns with EINTR
        ::sigaction(SIGUSR1, &asksNothing, nullptr);
    }
    void SetUp() override
    {
        ClearInterruption();
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        reader = Descriptor(fds[0]);
        writer = Descriptor(fds[1]);
    }
    void TearDown() override { ClearInterruption(); }

    // Runs `call` on a thread, waits until it blocks in `kernelWait` (part of its wchan), sends it `signal`, then
    // calls `afterSignal` and returns once the thread ends.
    template <typename Call, typename After>
    void signalWhileWaiting(Call call, const char* kernelWait, int signal, After afterSignal)
    {
        std::atomic<pid_t> tid{0};
        std::thread thread([&] {
            tid = static_cast<pid_t>(::syscall(SYS_gettid));
            call();
        });
        while (tid == 0)
            std::this_thread::yield();
        const std::string wchan = "/proc/self/task/" + std::to_string(tid.load()) + "/wchan";
        for (std::string where; where.find(kernelWait) == std::string::npos;) { // a hang ends this, nothing else
            std::ifstream(wchan) >> where;
            std::this_thread::yield();
        }
        const int asked = g_asked;
        ::pthread_kill(thread.native_handle(), signal);
        while (signal == SIGUSR1 && g_asked == asked) // handled: the call was cut short before it goes on
            std::this_thread::yield();
        afterSignal();
        thread.join();
    }

    Descriptor reader;
    Descriptor writer;
};

TEST_F(PipeWaitTest, ReadGoesOnAfterASignalThatAsksNothingAndEndsOnAnInterruption)
{
    char byte = 0;
    Moved read;
    signalWhileWaiting([&] { read = ReadSome(reader.get(), &byte, 1); }, "pipe_read", SIGUSR1,
                       [&] { ASSERT_EQ(::write(writer.get(), "x", 1), 1); });
    EXPECT_EQ(read.bytes, 1u);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(byte, 'x');

    signalWhileWaiting([&] { read = ReadSome(reader.get(), &byte, 1); }, "pipe_read", SIGINT, [] {});
    EXPECT_EQ(read.bytes, 0u);
    EXPECT_EQ(read.error, EINTR);
    EXPECT_EQ(InterruptingSignal(), SIGINT);
}

TEST_F(PipeWaitTest, WriteToAFullPipeGoesOnAfterASignalThatAsksNothingAndEndsOnAnInterruption)
{
    const int capacity = ::fcntl(writer.get(), F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    const std::string full(static_cast<std::size_t>(capacity), 'f');
    ASSERT_EQ(::write(writer.get(), full.data(), full.size()), capacity);
    Moved written;
    signalWhileWaiting([&] { written = WriteAll(writer.get(), "abc", 3); }, "pipe_write", SIGUSR1,
                       [&] {
                           std::string drain(full.size(), '\0');
                           ASSERT_EQ(::read(reader.get(), drain.data(), drain.size()), capacity);
                       });
    EXPECT_EQ(written.bytes, 3u);
    EXPECT_EQ(written.error, 0);

    ASSERT_EQ(::write(writer.get(), full.data(), full.size() - 3), capacity - 3);
    signalWhileWaiting([&] { written = WriteAll(writer.get(), "abc", 3); }, "pipe_write", SIGTERM, [] {});
    EXPECT_EQ(written.bytes, 0u);
    EXPECT_EQ(written.error, EINTR);
    EXPECT_EQ(InterruptingSignal(), SIGTERM);
}

TEST(DescriptorTransfer, EndsAndFailuresComeBackWithTheirErrno)
{
    InstallInterruptHandlers(); // SIGPIPE ignored, as in a run
    char buffer[8];
    {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        Descriptor reader(fds[0]);
        Descriptor writer(fds[1]);
        ASSERT_EQ(WriteAll(writer.get(), "abc", 3).bytes, 3u);
        writer.close();
        const Moved read = ReadSome(reader.get(), buffer, sizeof buffer);
        EXPECT_EQ(read.bytes, 3u);
        const Moved end = ReadSome(reader.get(), buffer, sizeof buffer);
        EXPECT_EQ(end.bytes, 0u);
        EXPECT_EQ(end.error, 0) << "the end of the input is no failure";
    }
    {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        Descriptor reader(fds[0]);
        Descriptor writer(fds[1]);
        reader.close();
        const Moved written = WriteAll(writer.get(), "abc", 3);
        EXPECT_EQ(written.bytes, 0u);
        EXPECT_EQ(written.error, EPIPE);
    }
    const Moved unopened = ReadSome(-1, buffer, sizeof buffer);
    EXPECT_EQ(unopened.error, EBADF);
}

class FileTransferTest : public test::TempDirTest {};

TEST_F(FileTransferTest, AFullVolumeFailsTheWriteWithItsErrnoAndAShortFileEndsTheRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    ASSERT_EQ(::mkdir("small", 0755), 0);
    if (::mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    {
        const Folder folder = Folder::Open("small");
        PendingFile file = PendingFile::Create(folder, 0644, PendingFile::Access::ReadWrite);
        ASSERT_TRUE(file.isOpen());
        const std::string bytes(256 * 1024, 'f');
        const Moved written = file.file().writeFully(bytes.data(), bytes.size());
        EXPECT_LT(written.bytes, bytes.size());
        EXPECT_EQ(written.error, ENOSPC);

        ASSERT_TRUE(file.file().cutBackTo(0));
        ASSERT_EQ(file.file().writeFully("abc", 3).bytes, 3u);
        char back[8];
        const Moved read = file.file().readFullyAt(back, sizeof back, 1);
        EXPECT_EQ(read.bytes, 2u);
        EXPECT_EQ(read.error, 0);
    }
    ::umount("small");
}

// The size of this process's table of descriptors, from the kernel's own account.
std::size_t DescriptorTableSize()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("FDSize:", 0) == 0)
            return std::stoul(line.substr(7));
    }
    return 0;
}

std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        count += entry.is_symlink() ? 1 : 0;
    return count;
}

TEST(DescriptorTable, GrowsAtOnceToWhatIsReservedAndKeepsNothingOpen)
{
    const std::size_t wanted = std::min<std::size_t>(std::max<std::size_t>(3000, 2 * DescriptorTableSize() + 1),
                                                     DescriptorLimit() - 1);
    if (wanted <= DescriptorTableSize())
        GTEST_SKIP() << "the table is already as large as the limit allows";
    const std::size_t open = OpenDescriptors();
    ReserveDescriptorTable(wanted);
    EXPECT_GE(DescriptorTableSize(), wanted);
    EXPECT_EQ(OpenDescriptors(), open);

    // More than the limit allows reserves what it allows.
    ReserveDescriptorTable(DescriptorLimit() + 1000);
    EXPECT_EQ(OpenDescriptors(), open);
}

} // namespace
} // namespace pelk::platform
