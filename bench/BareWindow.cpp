// The floor for the desktop measurements: a bare Qt window with the same
// widgets at the same places, whose 404 x 404 image is repainted every 500 ms
// and which pauses when its edit box is typed into. It computes nothing.
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Keeps its whole picture in an image, so a repaint only copies pixels. Tick changes one pixel but
// asks for the whole widget to be redrawn, and paintEvent draws the full image each time.
class ImageView : public QWidget {
public:
    explicit ImageView(QWidget* parent) : QWidget(parent), FImage(404, 404, QImage::Format_RGB32) {
        FImage.fill(QColor(0, 128, 0));
    }
    void Tick() {
        // qRgb keeps the low 8 bits of each channel, so blue runs 1, 2, ... 255, 0, 1 and so on.
        // Each tick therefore changes the picture.
        FImage.setPixel(200, 200, qRgb(0, 0, ++FShade));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, FImage); }

private:
    QImage FImage;
    int FShade = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("growth with increasing returns");
    QFont font("Tahoma");
    font.setPixelSize(10);
    window.setFont(font);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* client = new QWidget;
    client->setMinimumSize(589, 413);
    scroll->setWidget(client);
    layout->addWidget(scroll);

    auto* panel = new QFrame(client);
    panel->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    panel->setGeometry(8, 9, 404, 404);
    auto* inner = new QWidget(panel);
    // The panel's sunken frame is 2 pixels wide, so this child covers the 400 x 400 inside it and
    // clips the 404 x 404 image placed in it.
    inner->setGeometry(2, 2, 400, 400);
    auto* image = new ImageView(inner);
    image->setGeometry(0, 0, 404, 404);
    auto* setup = new QPushButton("new setup", client);
    setup->setGeometry(428, 8, 75, 25);
    auto* start = new QPushButton("re-start", client);
    start->setGeometry(514, 8, 75, 25);
    (new QLabel("lbl_Steps", client))->setGeometry(462, 48, 39, 12);
    (new QLabel(": timesteps", client))->setGeometry(512, 48, 47, 12);
    (new QLabel(": alpha scale", client))->setGeometry(512, 80, 55, 12);
    auto* edit = new QLineEdit("1,9", client);
    edit->setGeometry(460, 72, 41, 20);
    QWidget::setTabOrder(setup, edit);
    QWidget::setTabOrder(edit, start);

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, image, &ImageView::Tick);
    // textEdited fires for the user's typing but not for setText. Stopping keeps the timer's
    // interval, so the start() below resumes at 500 ms.
    QObject::connect(edit, &QLineEdit::textEdited, &timer, &QTimer::stop);
    QObject::connect(start, &QPushButton::clicked, &timer, [&timer] {
        // Starting a running timer would begin its interval anew and shift the next repaint, hence
        // the test.
        if (!timer.isActive()) timer.start();
    });
    timer.start(500);
    window.resize(607, 432);
    window.show();
    setup->setFocus();
    return app.exec();
}
