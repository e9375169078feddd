// The text viewer window: the whole entry as read-only, wrapped, fixed-pitch
// text. Only the rows on screen are laid out, so any size opens at once.
#pragma once

#include "archive/VornFile.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class TByteSource;
class TTextView;

class TfrmViewerText : public QWidget {
    Q_OBJECT

public:
    explicit TfrmViewerText(QWidget* parent = nullptr);

    // Takes the entry's bytes; the text box owns them from now on.
    void LoadData(TDataBuffer buffer);
    // The same for bytes read as they are shown.
    void LoadSource(std::shared_ptr<TByteSource> source);
    // The first read error, shown below the text; empty when none.
    QString ErrorText() const;
    // The decoding's progress, shown below the text while the entry decodes;
    // empty when it is not shown.
    QString ProgressText() const;
    TTextView* Memo() const { return memoMain; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowError(const QString& message);
    void ShowProgress(qint64 ready, qint64 size);

    TTextView* memoMain;
    QLabel* lblError;
    QLabel* lblProgress;
};
