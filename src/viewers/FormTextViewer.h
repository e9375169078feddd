// The text viewer window: the whole entry as read-only, wrapped, fixed-pitch
// text. Only the rows on screen are laid out, so any size opens at once.
#pragma once

#include "archive/VornFile.h"

#include <QWidget>

#include <cstdint>

class TTextView;

class TfrmViewerText : public QWidget {
    Q_OBJECT

public:
    explicit TfrmViewerText(QWidget* parent = nullptr);

    // Takes the entry's bytes; the text box owns them from now on.
    void LoadData(TDataBuffer data);
    TTextView* Memo() const { return memoMain; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TTextView* memoMain;
};
