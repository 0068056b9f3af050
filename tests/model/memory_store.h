#pragma once

// Settings kept in memory for the model's tests: what a front end's store holds, readable in a test.

#include <map>
#include <optional>
#include <string>

#include "model/settings.h"

namespace pelk::test {

class MemoryStore final : public settings::Store {
public:
    std::int32_t readInt(const char* entry, std::int32_t defaultValue) const override
    {
        const auto it = m_values.find(entry);
        return it == m_values.end() ? defaultValue : static_cast<std::int32_t>(it->second);
    }
    std::uint32_t readUInt(const char* entry, std::uint32_t defaultValue) const override
    {
        const auto it = m_values.find(entry);
        return it == m_values.end() ? defaultValue : static_cast<std::uint32_t>(it->second);
    }
    void writeInt(const char* entry, std::int32_t value) override { m_values[entry] = value; }
    void writeUInt(const char* entry, std::uint32_t value) override { m_values[entry] = value; }

    // The value stored under `entry`, if any.
    std::optional<long long> stored(const char* entry) const
    {
        const auto it = m_values.find(entry);
        return it == m_values.end() ? std::nullopt : std::optional(it->second);
    }

private:
    std::map<std::string, long long> m_values;
};

} // namespace pelk::test
