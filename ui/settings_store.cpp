/*
 * Keeps named numbers in the user's settings through QSettings. Reads fetch a 64-bit value in
 * ReadNumber() and then check it against the requested type's range, so a missing, non-numeric or
 * out-of-range entry gives the caller's default. QtStore() offers the same functions through the
 * Store interface.
 */
#include "settings_store.h"

#include <limits>
#include <optional>

#include <QSettings>
#include <QString>
#include <QVariant>

namespace pelk::settings {
namespace {

// Each access makes a short-lived object, and its destructor writes pending changes out.
QSettings Settings()
{
    return QSettings(QStringLiteral("NLQ"), QStringLiteral("PELK"));
}

std::optional<qlonglong> ReadNumber(const char* entry)
{
    const QVariant value = Settings().value(QLatin1String(entry));
    if (!value.isValid())
        return std::nullopt;
    // Text converts too, as some settings formats hand numbers back as strings: "12" gives 12,
    // while "abc" clears ok.
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

class QSettingsStore final : public Store {
public:
    std::int32_t readInt(const char* entry, std::int32_t defaultValue) const override
    {
        return ReadInt(entry, defaultValue);
    }
    std::uint32_t readUInt(const char* entry, std::uint32_t defaultValue) const override
    {
        return ReadUInt(entry, defaultValue);
    }
    void writeInt(const char* entry, std::int32_t value) override { WriteInt(entry, value); }
    void writeUInt(const char* entry, std::uint32_t value) override { WriteUInt(entry, value); }
};

} // namespace

Store& QtStore()
{
    // Created at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static QSettingsStore store;
    return store;
}

std::int32_t ReadInt(const char* entry, std::int32_t defaultValue)
{
    const auto number = ReadNumber(entry);
    // Checked before narrowing: a stored 2147483648 gives the default, not a wrapped negative
    // number.
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return static_cast<std::int32_t>(*number);
}

std::uint32_t ReadUInt(const char* entry, std::uint32_t defaultValue)
{
    const auto number = ReadNumber(entry);
    // Without the test for negative values, a stored -1 would come back as 4294967295.
    if (!number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max())
        return defaultValue;
    return static_cast<std::uint32_t>(*number);
}

void WriteInt(const char* entry, std::int32_t value)
{
    Settings().setValue(QLatin1String(entry), value);
}

void WriteUInt(const char* entry, std::uint32_t value)
{
    Settings().setValue(QLatin1String(entry), value);
}

} // namespace pelk::settings
