#pragma once
// The view of a TForm; private to platform/forms.
#include <QScrollArea>
#include <QWidget>

class TForm;

// A top-level window whose controls sit on a client of fixed size inside a
// scroll area: resizing the window moves and grows nothing, and a window
// smaller than its controls need shows scroll bars.
class TFormWindow : public QWidget {
public:
    explicit TFormWindow(TForm& form);

    QWidget* Client() const { return FClient; }
    QScrollArea* ScrollArea() const { return FScrollArea; }
    // Keeps the client large enough for every control placed on it.
    void UpdateClientExtent();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Once the window manager has framed the window, sizes it so that the
    // outer size, frame included, is the form's designed size.
    void FitToFrame();
    // Watches the native window's own events, which the widget does not see.
    void WatchWindowHandle();

    TForm& FForm;
    bool FFrameFitted = false;
    bool FWatchedHandle = false;
    QScrollArea* FScrollArea;
    QWidget* FClient;
};
