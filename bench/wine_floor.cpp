// The least a Windows program does to divide a file, for timing under Wine beside pelk-cli.exe: only the
// calls every division needs, nothing of PELK's. Pieces big.001, big.002, ... go into the current folder.
//   direct  each piece created under its own name, its bytes written, closed: no whole-or-absent pieces
//   staged  as a division that is one step over its set: each piece written under a temporary name in a
//           staging folder, given the source's times and closed, then all moved into place one by one
// Usage: wine_floor.exe direct|staged SOURCE PIECE_BYTES THREADS
// Built by bench/windows_rounds.sh with the same cross-compiler as pelk-cli.exe.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {

double Seconds()
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::wstring Numbered(const wchar_t* format, long long n)
{
    wchar_t name[64];
    std::swprintf(name, 64, format, n);
    return name;
}

[[noreturn]] void Fail(const wchar_t* what, const std::wstring& name)
{
    std::fwprintf(stderr, L"%ls %ls: error %lu\n", what, name.c_str(), GetLastError());
    ExitProcess(1);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 5) {
        std::fwprintf(stderr, L"usage: wine_floor direct|staged SOURCE PIECE_BYTES THREADS\n");
        return 2;
    }
    const bool staged = std::wcscmp(argv[1], L"staged") == 0;
    const unsigned long long pieceSize = std::wcstoull(argv[3], nullptr, 10);
    const unsigned threads = std::max(1ul, std::wcstoul(argv[4], nullptr, 10));
    const double start = Seconds();
    const HANDLE source = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (source == INVALID_HANDLE_VALUE)
        Fail(L"open", argv[2]);
    LARGE_INTEGER size;
    FILETIME creation, access, write;
    GetFileSizeEx(source, &size);
    GetFileTime(source, &creation, &access, &write);
    const long long count = (size.QuadPart + pieceSize - 1) / pieceSize;
    if (staged && !CreateDirectoryW(L".stage", nullptr))
        Fail(L"create", L".stage");
    const auto temporaryName = [](long long n) { return Numbered(L".stage\\%lld.part", n); };
    const auto finalName = [](long long n) { return Numbered(L"big.%03lld", n + 1); };

    std::atomic<long long> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            // A handle of its own: its position moves without a read at an offset (which Wine follows with a
            // request to its server for a completion port).
            const HANDLE input = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
            if (input == INVALID_HANDLE_VALUE)
                Fail(L"open", argv[2]);
            std::vector<char> buffer(static_cast<std::size_t>(std::min(pieceSize, 1ull << 20)));
            for (long long n; (n = next++) < count;) {
                const std::wstring name = staged ? temporaryName(n) : finalName(n);
                const HANDLE piece = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr);
                if (piece == INVALID_HANDLE_VALUE)
                    Fail(L"create", name);
                const unsigned long long end = std::min<unsigned long long>((n + 1) * pieceSize, size.QuadPart);
                LARGE_INTEGER from;
                from.QuadPart = static_cast<LONGLONG>(n * pieceSize);
                SetFilePointerEx(input, from, nullptr, FILE_BEGIN);
                for (unsigned long long at = n * pieceSize; at < end;) {
                    const DWORD want = static_cast<DWORD>(std::min<unsigned long long>(end - at, buffer.size()));
                    DWORD moved = 0;
                    if (!ReadFile(input, buffer.data(), want, &moved, nullptr) || moved != want)
                        Fail(L"read", argv[2]);
                    if (!WriteFile(piece, buffer.data(), want, &moved, nullptr) || moved != want)
                        Fail(L"write", name);
                    at += want;
                }
                if (staged && !SetFileTime(piece, &creation, &access, &write))
                    Fail(L"set the times of", name);
                CloseHandle(piece);
            }
            CloseHandle(input);
        });
    }
    for (std::thread& worker : pool)
        worker.join();
    const double written = Seconds();
    if (staged) {
        for (long long n = 0; n < count; ++n)
            if (!MoveFileExW(temporaryName(n).c_str(), finalName(n).c_str(), 0))
                Fail(L"move", finalName(n));
        RemoveDirectoryW(L".stage");
    }
    std::fwprintf(stderr, L"%lld pieces on %u threads: written in %.3f s, moved into place in %.3f s\n", count,
                  threads, written - start, Seconds() - written);
    return 0;
}
