// SPDX-License-Identifier: MIT
// A window that drags files the way a file manager does: press on it and move, and it hands
// their URIs over XDND as text/uri-list. For the end-to-end tests, moved with xdotool.
// usage: drag_source FILE LEFT TOP [ANOTHER-FILE...]
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class DragSource : public QLabel {
public:
    explicit DragSource(const QStringList& files) : QLabel(files.join('\n'))
    {
        for (const QString& file : files)
            urls_.push_back(QUrl::fromLocalFile(file));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { pressed_ = e->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton) ||
            (e->position().toPoint() - pressed_).manhattanLength() < QApplication::startDragDistance())
            return;
        auto* mime = new QMimeData;
        mime->setUrls(urls_);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }

private:
    QList<QUrl> urls_;
    QPoint pressed_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    QStringList files{QString::fromLocal8Bit(argv[1])};
    for (int i = 4; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    DragSource source(files);
    source.setWindowTitle(QStringLiteral("drag source"));
    source.setGeometry(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(), 160, 60);
    source.show();
    return app.exec();
}
