// Whether the desktop has an application for a document, read where
// freedesktop.org desktops and xdg-open read it: the applications' desktop
// entries (their MimeType= lists) and the mimeapps.list files (default and
// added associations). Without such an application, asking the desktop to
// open the document would at best start an unrelated program.
#include "forms.h"

#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStringList>

namespace zerkon::forms {

namespace {

// The document's type and the other names of that type
// ("application/vnd.ms-htmlhelp", "application/x-chm").
QStringList TypeNames(const QString &path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QStringList names = type.aliases();
    names.prepend(type.name());
    return names;
}

bool NamesAny(const QString &list, const QStringList &names) {
    for (const QString &item : list.split(u';', Qt::SkipEmptyParts))
        if (names.contains(item.trimmed())) return true;
    return false;
}

// Calls `entry(group, key, value)` for every key of a desktop-style file.
template <typename Entry>
void ForEachKey(const QString &path, Entry entry) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'#') || equals <= 0) continue;
        entry(group, line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
}

// A desktop entry that lists one of the type's names and is not hidden
// (a hidden entry counts as removed).
bool DesktopEntryOpens(const QString &path, const QStringList &names) {
    bool opens = false;
    bool hidden = false;
    ForEachKey(path, [&](const QString &group, const QString &key, const QString &value) {
        if (group != QLatin1String("Desktop Entry")) return;
        if (key == QLatin1String("MimeType")) opens = NamesAny(value, names);
        if (key == QLatin1String("Hidden")) hidden = value == QLatin1String("true");
    });
    return opens && !hidden;
}

bool AnApplicationListsType(const QStringList &names) {
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator entries(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext())
            if (DesktopEntryOpens(entries.next(), names)) return true;
    }
    return false;
}

bool ApplicationExists(const QString &desktopId) {
    return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId).isEmpty();
}

// An association of mimeapps.list with an application that exists.
bool AnAssociationNamesType(const QStringList &names) {
    QStringList lists;
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << folder + QStringLiteral("/mimeapps.list");
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        lists << folder + QStringLiteral("/mimeapps.list");
    bool found = false;
    for (const QString &list : lists) {
        ForEachKey(list, [&](const QString &group, const QString &key, const QString &value) {
            if (group != QLatin1String("Default Applications") && group != QLatin1String("Added Associations"))
                return;
            if (!names.contains(key)) return;
            for (const QString &id : value.split(u';', Qt::SkipEmptyParts))
                found = found || ApplicationExists(id.trimmed());
        });
        if (found) return true;
    }
    return false;
}

}  // namespace

bool DesktopHasViewerFor(const std::string &path) {
    const QStringList names = TypeNames(QString::fromStdString(path));
    return AnAssociationNamesType(names) || AnApplicationListsType(names);
}

}  // namespace zerkon::forms
