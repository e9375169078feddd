#include "app/extract/ExtractNames.h"

#include "app/formats/NameDecoding.h"

#include <cerrno>
#include <cstring>

std::optional<QString> UnsafeNameReason(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("Unsafe name: the name is empty");
    if (name == QLatin1String(".")) return QStringLiteral("Unsafe name: \".\" names the folder itself");
    if (name == QLatin1String("..")) return QStringLiteral("Unsafe name: \"..\" names the parent folder");
    for (QChar c : name) {
        if (c == QLatin1Char('/')) return QStringLiteral("Unsafe name: it contains a slash");
        if (c == QLatin1Char('\\')) return QStringLiteral("Unsafe name: it contains a backslash");
        if (c == QLatin1Char(':')) return QStringLiteral("Unsafe name: it contains a colon");
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("Unsafe name: it contains a control character");
    }
    return std::nullopt;
}

std::optional<QString> DiskNameOf(std::string_view stored, std::string& diskName) {
    bool plain = !stored.empty() && stored != "." && stored != "..";
    for (size_t i = 0; plain && i < stored.size(); ++i) {
        const char c = stored[i];
        plain = c >= 0x20 && c < 0x7F && c != '/' && c != '\\' && c != ':';
    }
    if (plain) {
        diskName.assign(stored);
        return std::nullopt;
    }
    const QString name = DecodeArchiveText(std::string(stored));
    if (std::optional<QString> reason = UnsafeNameReason(name)) return reason;
    diskName = ToUtf8String(name);
    return std::nullopt;
}

std::optional<QString> CreatableNameOf(std::string_view stored, std::string& diskName) {
    if (std::optional<QString> reason = DiskNameOf(stored, diskName)) return reason;
    if (diskName.size() > FileNameMax) return QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
    return std::nullopt;
}

QString PrintableName(const QString& name) {
    QString result;
    result.reserve(name.size());
    for (QChar c : name) {
        if (c.category() == QChar::Other_Control)
            result += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}
