#pragma once

// Ranges digested while the caller goes on, each handed back with what the caller needs to use its digest (a
// piece's name, the line it must match), in the order they were added. The digests come from a DigestPool
// (ranges of any files) or a SequentialDigest (the consecutive ranges of one file, read once).

#include <cerrno>
#include <cstddef>
#include <deque>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/digest/digest_jobs.h"

namespace pelk {

template <typename Payload, typename Digester = DigestPool> class DigestQueue {
public:
    struct Digested {
        Payload payload;
        DigestOutcome outcome;
    };

    // The digester is made of `arguments` (a pool: its worker count); throws what its constructor throws.
    template <typename... Arguments>
    explicit DigestQueue(Arguments&&... arguments) : m_pool(std::forward<Arguments>(arguments)...)
    {
    }

    Digester& digester() { return m_pool; }

    bool empty() const { return m_payloads.empty(); }

    // Queues bytes [offset, offset + length) of the file open on `fd` (the caller may close it at once).
    // While the pool is full it first waits for the oldest ranges and hands them to `use`. Afterwards it
    // hands over the ranges computed by then. `use(Digested&&)` returns void, or a value that stops
    // everything when it tests true (a failure): add then returns that value at once, leaving the ranges not
    // yet handed over queued (this one too, unless the failure came while making room for it).
    template <typename Use> auto add(int fd, std::uint64_t offset, std::uint64_t length, Payload payload, Use&& use)
    {
        while (m_pool.full()) {
            if (auto stop = take(Wait::ForOldest, use); Stopped(stop))
                return stop;
        }
        if (!m_pool.submit({fd, offset, length, 0})) {
            // Only a stopped pool refuses once there is room: the range fails, after those before it.
            if (auto stop = take(Wait::ForAll, use); Stopped(stop))
                return stop;
            return Hand(use, Digested{std::move(payload), Refused()});
        }
        m_payloads.push_back(std::move(payload));
        return take(Wait::None, use);
    }

    // Hands the ranges computed so far to `use`, oldest first, without waiting for any.
    template <typename Use> auto collectReady(Use&& use) { return take(Wait::None, use); }
    // Waits for every queued range and hands each to `use` in order.
    template <typename Use> auto collectAll(Use&& use) { return take(Wait::ForAll, use); }

private:
    enum class Wait { None, ForOldest, ForAll };

    template <typename Use> using Answer = std::invoke_result_t<Use&, Digested&&>;

    template <typename Use> static auto Hand(Use& use, Digested&& digested)
    {
        if constexpr (std::is_void_v<Answer<Use>>) {
            use(std::move(digested));
            return Continue{};
        } else {
            return use(std::move(digested));
        }
    }

    // What a `use` returning void answers: never stop.
    struct Continue {
        explicit operator bool() const { return false; }
    };
    template <typename Answer> static bool Stopped(const Answer& answer) { return static_cast<bool>(answer); }

    template <typename Use> auto take(Wait wait, Use& use) -> decltype(Hand(use, std::declval<Digested>()))
    {
        while (!m_payloads.empty()) {
            std::optional<DigestPool::Result> result =
                wait == Wait::None ? m_pool.tryNext() : std::optional(m_pool.next());
            if (!result)
                break;
            if (wait == Wait::ForOldest)
                wait = Wait::None;
            Digested digested{std::move(m_payloads.front()), result->outcome};
            m_payloads.pop_front();
            if (auto stop = Hand(use, std::move(digested)); Stopped(stop))
                return stop;
        }
        return {};
    }

    static DigestOutcome Refused()
    {
        DigestOutcome outcome;
        outcome.status = DigestOutcome::Status::ReadFailed;
        outcome.errorCode = EIO;
        return outcome;
    }

    Digester m_pool;
    std::deque<Payload> m_payloads; // of the ranges queued and not yet handed over, oldest first
};

} // namespace pelk
