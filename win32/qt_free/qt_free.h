/*
 * Strings here are a thin wrapper over one byte string, and the list, size, rectangle and key
 * types are plain values, so copies share no state. Splitting cuts the text at a one-byte
 * separator into a list, and taking a section goes through that same split and joins the wanted
 * fields again. Positions and lengths count bytes, not characters.
 */
#pragma once

// Stand-ins for the few Qt value types that res/ still spells its data in, so that the Windows build, which
// has no Qt, compiles the same tables. Texts are UTF-8. Only what res/ uses exists here; the front end reads
// the data through win32/resources.h and never sees these types.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using qsizetype = std::ptrdiff_t;

struct QLatin1Char {
    constexpr explicit QLatin1Char(char c) : ch(c) {}
    char ch;
};

// Declared early because split() returns it by value; split() and section() are therefore defined
// after the complete class.
class QStringList;

class QString {
public:
    QString() = default;
    // Needs a non-null pointer, unlike fromUtf8(), which turns null into an empty string.
    QString(const char* utf8) : m_utf8(utf8) {}
    // A negative size means the data runs up to its terminating NUL; otherwise exactly that many
    // bytes are taken.
    static QString fromUtf8(const char* data, qsizetype size = -1)
    {
        QString s;
        if (data != nullptr)
            s.m_utf8 = size < 0 ? std::string(data) : std::string(data, static_cast<std::size_t>(size));
        return s;
    }
    static QString fromLatin1(const char* data, qsizetype size = -1) { return fromUtf8(data, size); }

    bool isEmpty() const { return m_utf8.empty(); }
    const std::string& toStdString() const { return m_utf8; }

    // Fills in the first "%1" on a copy; a text without the marker comes back unchanged.
    QString arg(std::uint64_t number) const
    {
        QString s(*this);
        const auto at = s.m_utf8.find("%1");
        if (at != std::string::npos)
            s.m_utf8.replace(at, 2, std::to_string(number));
        return s;
    }
    QString section(QLatin1Char separator, int first, int last) const;
    QStringList split(QLatin1Char separator) const;

    friend QString operator+(const QString& a, const QString& b) { return fromUtf8((a.m_utf8 + b.m_utf8).c_str()); }
    friend bool operator==(const QString& a, const QString& b) = default;

private:
    std::string m_utf8;
};

class QStringList : public std::vector<QString> {
public:
    QStringList& operator<<(const QString& s)
    {
        push_back(s);
        return *this;
    }
    // An index outside the list, negative ones included, gives an empty string, which section()
    // relies on for missing fields.
    QString value(qsizetype i) const
    {
        return i >= 0 && static_cast<std::size_t>(i) < size() ? (*this)[static_cast<std::size_t>(i)] : QString();
    }
};

// Empty fields are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
inline QStringList QString::split(QLatin1Char separator) const
{
    QStringList parts;
    std::size_t from = 0;
    for (;;) {
        const auto at = m_utf8.find(separator.ch, from);
        parts << fromUtf8(m_utf8.substr(from, at == std::string::npos ? std::string::npos : at - from).c_str());
        if (at == std::string::npos)
            return parts;
        // After a trailing separator this equals the text's length, which substr() still accepts,
        // so a last empty part is added.
        from = at + 1;
    }
}

// Joins fields first to last, counted from 0 and both included. Missing fields still bring their
// separator: fields 1 to 3 of "a,b" give "b,,".
inline QString QString::section(QLatin1Char separator, int first, int last) const
{
    const QStringList parts = split(separator);
    QString joined;
    for (int i = first; i <= last; ++i)
        joined = i == first ? parts.value(i) : joined + fromUtf8(&separator.ch, 1) + parts.value(i);
    return joined;
}

#define QStringLiteral(text) QString(text)

class QSize {
public:
    constexpr QSize() = default;
    constexpr QSize(int w, int h) : m_w(w), m_h(h) {}
    constexpr int width() const { return m_w; }
    constexpr int height() const { return m_h; }

private:
    int m_w = -1;
    int m_h = -1;
};

class QRect {
public:
    constexpr QRect() = default;
    constexpr QRect(int x, int y, int w, int h) : m_x(x), m_y(y), m_w(w), m_h(h) {}
    constexpr int x() const { return m_x; }
    constexpr int y() const { return m_y; }
    constexpr int width() const { return m_w; }
    constexpr int height() const { return m_h; }

private:
    int m_x = 0;
    int m_y = 0;
    int m_w = 0;
    int m_h = 0;
};

// Keys and modifiers with Qt's values, so that the accelerator table reads as it does with Qt.
namespace Qt {
enum Key : std::uint32_t {
    Key_1 = 0x31,
    Key_2 = 0x32,
    Key_C = 0x43,
    Key_N = 0x4e,
    Key_O = 0x4f,
    Key_S = 0x53,
    Key_V = 0x56,
    Key_X = 0x58,
    Key_Z = 0x5a,
    Key_Backspace = 0x01000003,
    Key_Insert = 0x01000006,
    Key_Delete = 0x01000007,
    Key_F6 = 0x01000035,
};
// These bits lie above every Key value here, so a key and its modifiers never overlap.
enum KeyboardModifier : std::uint32_t {
    NoModifier = 0,
    SHIFT = 0x02000000,
    CTRL = 0x04000000,
    ALT = 0x08000000,
};
} // namespace Qt

class QKeyCombination {
public:
    constexpr explicit QKeyCombination(Qt::Key key, Qt::KeyboardModifier modifiers = Qt::NoModifier)
        : m_key(key), m_modifiers(modifiers)
    {
    }
    constexpr Qt::Key key() const { return m_key; }
    constexpr std::uint32_t keyboardModifiers() const { return m_modifiers; }

private:
    Qt::Key m_key;
    std::uint32_t m_modifiers;
};

// Takes exactly one modifier, on the left. Two modifiers joined by | become a plain integer, which
// no longer matches this overload.
constexpr QKeyCombination operator|(Qt::KeyboardModifier modifier, Qt::Key key)
{
    return QKeyCombination(key, modifier);
}
