#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/messages/display_sinks.h"

namespace pelk::test {

// Records everything a run shows, in order, as "status:text", "total.range:n", "piece.pos:n" and so on.
// `onStatus` lets a test act in the middle of a run, at the moment a given text is shown.
class RecordingSinks {
public:
    RecordingSinks() : m_status(*this), m_total(*this, "total"), m_piece(*this, "piece"), m_transfer(*this) {}

    DisplaySinks sinks() { return {m_status, m_total, m_piece}; }
    // Also records "transfer.begun" and "transfer.ended", as a display of bytes and rate sees them.
    DisplaySinks sinksWithTransfer() { return {m_status, m_total, m_piece, &m_transfer}; }

    const std::vector<std::string>& events() const { return m_events; }
    // The events whose name starts with `prefix` ("status", "total", "piece.pos", ...).
    std::vector<std::string> eventsOf(const std::string& prefix) const
    {
        std::vector<std::string> selected;
        for (const std::string& event : m_events) {
            if (event.rfind(prefix, 0) == 0)
                selected.push_back(event);
        }
        return selected;
    }
    std::vector<std::string> statusTexts() const
    {
        std::vector<std::string> texts;
        for (const std::string& event : eventsOf("status:"))
            texts.push_back(event.substr(7));
        return texts;
    }
    std::string lastStatus() const
    {
        const auto texts = statusTexts();
        return texts.empty() ? std::string() : texts.back();
    }

    std::function<void(const std::string&)> onStatus;

private:
    class Status final : public StatusSink {
    public:
        explicit Status(RecordingSinks& owner) : m_owner(owner) {}
        void showStatus(const std::string& text) override
        {
            m_owner.m_events.push_back("status:" + text);
            if (m_owner.onStatus)
                m_owner.onStatus(text);
        }

    private:
        RecordingSinks& m_owner;
    };

    class Bar final : public ProgressSink {
    public:
        Bar(RecordingSinks& owner, std::string name) : m_owner(owner), m_name(std::move(name)) {}
        void setRange(std::uint16_t upper) override
        {
            m_owner.m_events.push_back(m_name + ".range:" + std::to_string(upper));
        }
        void setPosition(std::int64_t position) override
        {
            m_owner.m_events.push_back(m_name + ".pos:" + std::to_string(position));
        }

    private:
        RecordingSinks& m_owner;
        std::string m_name;
    };

    class Transfer final : public TransferSink {
    public:
        explicit Transfer(RecordingSinks& owner) : m_owner(owner) {}
        void transferBegun(std::uint64_t, std::int64_t) override { m_owner.m_events.push_back("transfer.begun"); }
        void pieceBegun(std::int64_t) override {}
        void bytesMoved(std::uint64_t) override {}
        void transferEnded() override { m_owner.m_events.push_back("transfer.ended"); }

    private:
        RecordingSinks& m_owner;
    };

    Status m_status;
    Bar m_total;
    Bar m_piece;
    Transfer m_transfer;
    std::vector<std::string> m_events;
};

} // namespace pelk::test
