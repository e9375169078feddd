/*
 * Chooses and opens the viewer window for an archive entry. ViewFile tries the format handler
 * claiming the name, then the text viewer when the first bytes look like text, then the hex
 * viewer; the handler's reason for not showing travels along as a caption note. OpenEntryViewer
 * decodes small or claimed entries whole and passes them to ViewFile. Larger unclaimed entries are
 * read on demand through a second handle on the archive. Each window is set up with
 * PrepareViewerWindow and handed over with release() only after loading succeeds, so a failure
 * destroys it unshown.
 */
#include "viewers/ViewDispatch.h"

#include "app/formats/NameDecoding.h"
#include "viewers/FormHexViewer.h"
#include "viewers/FormTextViewer.h"
#include "viewers/BuiltinViewers.h"
#include "archive/VornError.h"
#include "viewers/ByteSource.h"
#include "viewers/PluginFormat.h"
#include "viewers/ViewerWindow.h"

#include <QDir>

#include <algorithm>
#include <memory>

namespace {
// Only this many leading bytes decide whether data is text: in IsTextData and in the head read of
// a large entry.
constexpr uint32_t kTextTestLength = 1024;
}

void LoadPlugins(const QString& folder) {
    const QDir dir(folder);
    const QStringList items =
        dir.entryList({QStringLiteral("*.so")},
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& item : items) {
        try {
            // The plug-ins are registered one by one, in the name order returned by entryList.
            RegisterFormat(std::make_unique<TAbstractFormatPlugin>(dir.filePath(item)));
        } catch (...) {
            // A library that fails to load or is not a plug-in is skipped silently.
        }
    }
}

// Data counts as text when its first kTextTestLength bytes hold no control byte other than tab,
// line feed or carriage return; bytes 127 and above pass. Empty data is never text, so it falls
// through to the hex viewer.
bool IsTextData(const uint8_t* data, uint32_t size) {
    if (size == 0) return false;
    const uint32_t examined = std::min(size, kTextTestLength);
    for (uint32_t i = 0; i < examined; ++i) {
        const uint8_t byte = data[i];
        if (byte < 32 && byte != 9 && byte != 10 && byte != 13) return false;
    }
    return true;
}

namespace {
void AddNote(QWidget* window, const QString& note) {
    // An empty note leaves the title as it is. Otherwise "a.txt - Text Viewer" becomes "a.txt -
    // Text Viewer [note]".
    if (!note.isEmpty()) window->setWindowTitle(window->windowTitle() + QStringLiteral(" [") + note + ']');
}
}  // namespace

QString NotShownNote(const TAbstractFormat& handler, const std::string& name) {
    const QString reason = QString::fromStdString(handler.WhyNotShown());
    const QString type = QString::fromStdString(GetFileTypeDescription(name));
    return type + QStringLiteral(" not shown") +
           (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
}

// Returns true even when the window fails to open, so ViewFile never moves on to the hex viewer
// once the data looks like text.
bool ViewAsText(const std::string& name, TDataBuffer& data, const QString& note) {
    try {
        auto window = std::make_unique<TfrmViewerText>();
        PrepareViewerWindow(window.get());
        window->LoadData(std::move(data));
        window->setWindowTitle(DecodeArchiveText(name) + QStringLiteral(" - Text Viewer"));
        AddNote(window.get(), note);
        CenterOverMainWindow(window.get());
        window.release()->show();
    } catch (...) {
        // The window is gone with its unique_ptr; nothing is shown.
    }
    // The buffer is emptied whether or not the window took it.
    data = TDataBuffer();
    return true;
}

bool ViewAsHex(const std::string& name, TDataBuffer& data, const QString& note) {
    try {
        auto window = std::make_unique<TfrmViewerHex>();
        PrepareViewerWindow(window.get());
        window->SetData(std::move(data), DecodeArchiveText(name));
        AddNote(window.get(), note);
        CenterOverMainWindow(window.get());
        window.release()->show();
    } catch (...) {
        // The window and the buffer it took are gone; nothing is shown.
    }
    return true;
}

namespace {

// The window for a text or hex view, shown; nothing is shown when it fails.
template <typename TWindow, typename TLoad>
void ShowViewer(const TLoad& load) {
    try {
        auto window = std::make_unique<TWindow>();
        PrepareViewerWindow(window.get());
        // If set-up or `load` throws, the unique_ptr destroys the window before it is shown.
        load(*window);
        CenterOverMainWindow(window.get());
        window.release()->show();
    } catch (...) {
    }
}

// A handle of the viewer's own on the archive, when it is the same file.
std::unique_ptr<TVornFile> ReopenArchive(const TVornFile& archive) {
    if (archive.FileName().empty()) return nullptr;
    try {
        std::unique_ptr<TVornFile> again = TVornFile::Open(archive.FileName());
        // The new handle counts as the same archive only when its file size and its index size
        // both match. On a mismatch or an open error, the caller decodes the entry whole.
        if (again->FileSize() == archive.FileSize() && again->IndexSize() == archive.IndexSize())
            return again;
    } catch (const EVornError&) {
    }
    return nullptr;
}

}  // namespace

void OpenEntryViewer(const TVornFile& archive, uint32_t offset) {
    const std::string name = archive.GetName(offset);
    std::unique_ptr<TVornFile> own;
    // Only an entry above the limit that no handler claims tries a handle of its own. If reopening
    // fails, `own` stays null and the entry takes the whole-decode path.
    if (archive.GetSize(offset) > kWholeDecodeLimit && !FindFormat(name)) own = ReopenArchive(archive);
    if (!own) {
        TDataBuffer data;
        archive.ReadFileData(offset, data);  // errors reach the caller
        try {
            ViewFile(name, data);
        } catch (...) {
            // A failing viewer shows nothing; `data` is released here.
        }
        return;
    }
    const std::shared_ptr<TByteSource> source = EntrySource(std::move(own), offset);
    uint8_t head[kTextTestLength];
    // For a short entry, `got` may be less than the buffer size, and only those bytes are tested.
    const size_t got = source->Read(0, head, sizeof(head));  // errors reach the caller
    const QString caption = DecodeArchiveText(name);
    if (IsTextData(head, uint32_t(got))) {
        // ShowViewer runs the lambda before it returns, so the by-reference captures refer to live
        // locals.
        ShowViewer<TfrmViewerText>([&](TfrmViewerText& window) {
            window.LoadSource(source);
            window.setWindowTitle(caption + QStringLiteral(" - Text Viewer"));
        });
    } else {
        ShowViewer<TfrmViewerHex>([&](TfrmViewerHex& window) { window.SetSource(source, caption); });
    }
}

bool ViewFile(const std::string& name, TDataBuffer& data) {
    bool shown = false;
    QString note;  // why the handler claiming the name did not show it
    if (TAbstractFormat* handler = FindFormat(name)) {
        // A handler that shows the data returns true. An exception from View leaves ViewFile
        // unchanged.
        shown = handler->View(name, data);
        if (!shown) note = NotShownNote(*handler, name);
    }
    if (!shown && IsTextData(data.Data.get(), data.Size)) shown = ViewAsText(name, data, note);
    if (!shown) shown = ViewAsHex(name, data, note);
    return shown;
}
