/*
 * Shows a blob of bytes either as a decoded picture or as the icon of its recognised file type,
 * and lets the user open or save it. showContent() resets all state through clearContent() and
 * stores the bytes. It then tries loadPicture() and calls showFileTypeIcon() only when that fails,
 * so m_isPicture decides whether the image-format or the file-type lookups feed the description,
 * extension and tooltip. Zooming, the scroll bar ranges, imageOrigin() and painting all work from
 * m_zoom and the viewport size, so each zoom change must update the scroll bars before anything is
 * positioned. Open and Save both write through writeFile().
 */
#include "query/widgets/binary_viewer.h"

#include "core/file_dialog_filter.h"
#include "core/format_byte_size.h"
#include "core/pending_file.h"
#include "query/widgets/file_type_icon.h"

#include <QAction>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryFile>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace rowcrate
{

namespace
{

// Bounds that setZoom() clamps to, 2 % to 3200 %; applyAutoZoom() sets m_zoom without this clamp.
constexpr double kMinZoom = 0.02;
constexpr double kMaxZoom = 32.0;
constexpr double kWheelStepFactor = 1.25; // per notch of 120 eighths of a degree

// Rounded size of the image at the given zoom; a null image gives 0 x 0, which makes both scroll
// ranges zero.
QSize scaledSize(const QImage &image, double zoom)
{
    return {qRound(image.width() * zoom), qRound(image.height() * zoom)};
}

// Overrides the application cursor for one scope; copying is deleted so each override is restored
// exactly once.
class WaitCursor
{
  public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

/// Without an opener of the program's, the desktop directly; a refusal is reported, not left
/// to standard error.
class DesktopLinkOpener : public BinaryViewer::LinkOpener
{
  public:
    explicit DesktopLinkOpener(std::function<void(const QString &)> report)
        : m_report(std::move(report))
    {
    }
    void openLink(const QString &target) override
    {
        // AssumeLocalFile turns a plain path, such as the temporary file from openContent(), into
        // a local file URL instead of a web address.
        if (!QDesktopServices::openUrl(
                QUrl::fromUserInput(target, QString(), QUrl::AssumeLocalFile)))
            m_report(BinaryViewer::tr("No program could be started to open %1.")
                         .arg(QDir::toNativeSeparators(target)));
    }

  private:
    std::function<void(const QString &)> m_report;
};

// Default SaveDialog: a modal QFileDialog over the viewer's top-level window, set up with the
// request's filters, preselected filter and suffix; a cancel gives an empty name, which
// saveContent() treats as not saving.
class FileDialogSaveDialog : public BinaryViewer::SaveDialog
{
  public:
    explicit FileDialogSaveDialog(QWidget *owner) : m_owner(owner) {}

    QString chooseFileName(const BinaryViewer::SaveRequest &request) override
    {
        QFileDialog dialog(m_owner->window());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(request.nameFilters);
        dialog.selectNameFilter(request.selectedFilter);
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        // value(0) yields an empty string when no file is selected, which counts as a cancel.
        return dialog.selectedFiles().value(0);
    }

  private:
    QWidget *m_owner;
};

} // namespace

// The default opener's lambda captures this, so its failures come back out as this viewer's
// errorOccurred(); both defaults are owned here.
BinaryViewer::BinaryViewer(QWidget *parent)
    : QAbstractScrollArea(parent),
      m_defaultLinkOpener(std::make_unique<DesktopLinkOpener>(
          [this](const QString &message) { Q_EMIT errorOccurred(message); })),
      m_defaultSaveDialog(std::make_unique<FileDialogSaveDialog>(this)),
      m_tempFolder(QDir::tempPath())
{
    setObjectName(QStringLiteral("binaryViewer"));
    // A white, auto-filled base, so the area around a centred picture or icon is plain white.
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);

    m_openAction =
        new QAction(style()->standardIcon(QStyle::SP_DialogOpenButton), tr("Open"), this);
    m_openAction->setObjectName(QStringLiteral("actOpenBinary"));
    m_openAction->setToolTip(tr("Open"));
    m_saveAction =
        new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("Save"), this);
    m_saveAction->setObjectName(QStringLiteral("actSaveBinary"));
    m_saveAction->setToolTip(tr("Save to disk"));
    connect(m_openAction, &QAction::triggered, this, &BinaryViewer::openContent);
    connect(m_saveAction, &QAction::triggered, this, &BinaryViewer::saveContent);

    // The owned defaults are installed here; clearContent() has to run after both actions exist
    // because it disables them.
    m_linkOpener = m_defaultLinkOpener.get();
    m_saveDialog = m_defaultSaveDialog.get();
    clearContent();
}

BinaryViewer::~BinaryViewer() = default;

void BinaryViewer::setLinkOpener(LinkOpener *opener)
{
    // Null restores the owned default, so m_linkOpener is never null after construction; the same
    // holds for m_saveDialog.
    m_linkOpener = opener ? opener : m_defaultLinkOpener.get();
}

void BinaryViewer::setSaveDialog(SaveDialog *dialog)
{
    m_saveDialog = dialog ? dialog : m_defaultSaveDialog.get();
}

void BinaryViewer::setTempFileRegistrar(TempFileRegistrar registrar)
{
    m_registerTempFile = std::move(registrar);
}

void BinaryViewer::setTempFolder(const QString &folder)
{
    m_tempFolder = folder;
}

// Resets every piece of per-content state, recomputes the scroll bars for the null image (both
// ranges 0) and repaints the now empty viewport.
void BinaryViewer::clearContent()
{
    m_openAction->setEnabled(false);
    m_saveAction->setEnabled(false);
    m_content.clear();
    m_hasContent = false;
    m_isPicture = false;
    m_imageFormat = ImageFormat::Other;
    m_fileType = FileType::Unknown;
    m_image = QImage();
    m_zoom = 1.0;
    m_autoZoom = false;
    m_mouseZoom = false;
    m_dragging = false;
    setToolTip(QString());
    updateScrollBars();
    viewport()->update();
}

// Clearing first means no zoom, picture flag or format survives from the previous cell. The
// actions are enabled even for empty bytes, in line with hasContent().
void BinaryViewer::showContent(const QByteArray &bytes)
{
    clearContent();
    m_content = bytes;
    m_hasContent = true;
    if (!loadPicture())
        showFileTypeIcon();
    m_openAction->setEnabled(true);
    m_saveAction->setEnabled(true);
    updateScrollBars();
    viewport()->update();
}

// A format the reader claims but cannot decode is treated as not being a picture, so the user
// still gets the file-type icon instead of an empty view.
bool BinaryViewer::loadPicture()
{
    // QImageReader reads from a QIODevice, so the bytes are wrapped in a read-only buffer.
    QBuffer buffer;
    buffer.setData(m_content);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    // format() only probes the header; an empty result means no image plugin recognises the bytes,
    // and decoding is skipped.
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return false;
    QImage image = reader.read();
    if (image.isNull())
        return false;

    m_image = std::move(image);
    m_isPicture = true;
    m_imageFormat = FileFormatIdentifier::imageFormatFromName(format);
    // Only pictures get wheel zoom and drag. The icon path keeps m_mouseZoom false from
    // clearContent(), so the wheel scrolls there instead.
    m_mouseZoom = true;
    m_autoZoom = true;
    // The viewport may still be empty before the widget is shown; applyAutoZoom() then returns
    // early, and resizeEvent() fits the picture later because m_autoZoom is set.
    applyAutoZoom();
    // For an 800 x 600 picture the caption is the description with the extension in parentheses,
    // then "800 x 600 pixels"; updateHint() adds the size line.
    updateHint(tr("%1 (%2)\n%3 x %4 pixels")
                   .arg(contentDescription(), contentExtension(), QString::number(m_image.width()),
                        QString::number(m_image.height())));
    return true;
}

void BinaryViewer::showFileTypeIcon()
{
    // Empty content is its own type without asking the identifier; otherwise the identified type
    // chooses the icon that FileTypeIcon renders.
    m_fileType =
        m_content.isEmpty() ? FileType::Empty : FileFormatIdentifier::identifyFileType(m_content);
    m_image = FileTypeIcon::render(FileFormatIdentifier::fileTypeIconName(m_fileType));
    // Icons always show at 100 %, and m_autoZoom stays false from clearContent(), so resizing
    // never rescales them.
    m_zoom = 1.0;
    updateHint(QStringLiteral("%1 (%2)").arg(contentDescription(), contentExtension()));
}

void BinaryViewer::updateHint(const QString &caption)
{
    // Every tooltip gets the formatted byte size as its last line, so callers pass only the
    // caption.
    setToolTip(caption + QLatin1Char('\n') + tr("Size: %1").arg(formatByteSize(m_content.size())));
}

QString BinaryViewer::contentDescription() const
{
    return m_isPicture ? FileFormatIdentifier::imageFormatDescription(m_imageFormat)
                       : FileFormatIdentifier::fileTypeDescription(m_fileType);
}

QString BinaryViewer::contentExtension() const
{
    return m_isPicture ? FileFormatIdentifier::imageFormatExtension(m_imageFormat)
                       : FileFormatIdentifier::fileTypeExtension(m_fileType);
}

// Empty content is still written here, as an empty file; double-clicks go through
// openContentIfNotEmpty() to avoid that.
bool BinaryViewer::openContent()
{
    if (!m_hasContent)
        return false;
    const WaitCursor busy;

    // The extension-less unique file stays as the reservation of the name.
    QTemporaryFile unique(QDir(m_tempFolder).filePath(QStringLiteral("rowcrate-XXXXXX.tmp")));
    // Auto-remove is off, so the reserved name outlives this object and no other temporary file
    // can take it.
    unique.setAutoRemove(false);
    if (!unique.open()) {
        Q_EMIT errorOccurred(
            tr("Could not create a temporary file in %1: %2")
                .arg(QDir::toNativeSeparators(m_tempFolder), unique.errorString()));
        return false;
    }
    const QString uniqueName = unique.fileName();
    // Only the name is needed; the content goes into a second file whose name is built from it.
    unique.close();

    // The written file is the reserved name plus the content's extension, e.g.
    // rowcrate-a1B2c3.tmp.png, so the desktop chooses a program by that extension.
    const QString path = uniqueName + QLatin1Char('.') + contentExtension();
    QString error;
    if (!writeFile(path, &error)) {
        // On failure the reservation is deleted too, so a failed Open leaves no file.
        QFile::remove(uniqueName);
        Q_EMIT errorOccurred(error);
        return false;
    }
    // The registrar is optional; nothing in this class deletes the written file itself.
    if (m_registerTempFile)
        m_registerTempFile(path);
    // The opener reports its own failures, so true only means the file was written and handed
    // over.
    m_linkOpener->openLink(path);
    return true;
}

void BinaryViewer::openContentIfNotEmpty()
{
    if (!m_content.isEmpty())
        openContent();
}

bool BinaryViewer::saveContent()
{
    if (!m_hasContent)
        return false;
    const QString extension = contentExtension();
    // Pipe-separated description and pattern pairs, converted by toQtNameFilters(). With extension
    // png the second pair is the description and "*.png", and index 1 preselects it over "All
    // files".
    const QString filter =
        QStringLiteral("%1|%2 (*.%3)|*.%4")
            .arg(tr("All files (*.*)|*.*"), contentDescription(), extension, extension);
    SaveRequest request;
    request.nameFilters = toQtNameFilters(filter);
    request.selectedFilter = request.nameFilters.value(1);
    request.defaultSuffix = extension;

    const QString fileName = m_saveDialog->chooseFileName(request);
    if (fileName.isEmpty())
        return false;
    QString error;
    if (!writeFile(fileName, &error)) {
        Q_EMIT errorOccurred(error);
        return false;
    }
    return true;
}

// All or nothing: a failed write leaves neither a partial file nor a changed old one.
bool BinaryViewer::writeFile(const QString &path, QString *error) const
{
    PendingFile file(path);
    // The chain stops at the first failing step, and a short write counts as a failure; the
    // message then takes PendingFile's errorString().
    if (file.open() && file.device()->write(m_content) == m_content.size() && file.commit())
        return true;
    *error = tr("Could not write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

// Fits only when a side is larger than the view, and never enlarges. For example, 2000 x 1000 in
// an 800 x 600 view gives min(0.4, 0.6) = 0.4, while 500 x 300 stays at 1.0. Without an image, or
// with an empty view, the zoom is unchanged.
void BinaryViewer::applyAutoZoom()
{
    const QSize view = viewport()->size();
    if (m_image.isNull() || view.isEmpty())
        return;
    const bool larger = m_image.width() > view.width() || m_image.height() > view.height();
    m_zoom = larger ? std::min(static_cast<double>(view.width()) / m_image.width(),
                               static_cast<double>(view.height()) / m_image.height())
                    : 1.0;
}

// Keeps the image point under the anchor fixed. With anchor x 100, origin 0 and zoom 1, the point
// is 100; at zoom 2 the origin becomes 100 - 200 = -100, so the horizontal scroll goes to 100.
void BinaryViewer::setZoom(double zoom, QPointF anchor)
{
    if (m_image.isNull())
        return;
    // Computed at the old zoom, before m_zoom changes.
    const QPointF imagePoint = (anchor - imageOrigin()) / m_zoom;
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // The ranges must grow first, otherwise the new scroll values would be clamped to the old
    // ranges.
    updateScrollBars();
    const QPointF origin = anchor - imagePoint * m_zoom;
    horizontalScrollBar()->setValue(qRound(-origin.x()));
    verticalScrollBar()->setValue(qRound(-origin.y()));
    viewport()->update();
}

// Each range is how far the scaled image sticks out of the view, e.g. 1600 wide in an 800 view
// gives 0..800 with a page step of 800.
void BinaryViewer::updateScrollBars()
{
    const QSize view = viewport()->size();
    const QSize shown = scaledSize(m_image, m_zoom);
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

// Smaller than the view: centred; larger: placed by the scroll bars.
QPointF BinaryViewer::imageOrigin() const
{
    // For example, a 400-wide image in an 800 view starts at x = 200, while a 1600-wide image at
    // scroll 300 starts at x = -300.
    const QSize view = viewport()->size();
    const QSize shown = scaledSize(m_image, m_zoom);
    const qreal x = shown.width() < view.width() ? (view.width() - shown.width()) / 2.0
                                                 : -horizontalScrollBar()->value();
    const qreal y = shown.height() < view.height() ? (view.height() - shown.height()) / 2.0
                                                   : -verticalScrollBar()->value();
    return {x, y};
}

void BinaryViewer::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(viewport());
    // Smooth filtering only when shrinking; at or above 100 % the pixels stay sharp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 1.0);
    painter.drawImage(QRectF(imageOrigin(), QSizeF(scaledSize(m_image, m_zoom))), m_image);
}

void BinaryViewer::resizeEvent(QResizeEvent *)
{
    // The fit follows the view until the user zooms with the wheel; the scroll ranges always
    // follow the new viewport size.
    if (m_autoZoom)
        applyAutoZoom();
    updateScrollBars();
}

void BinaryViewer::wheelEvent(QWheelEvent *event)
{
    // Without mouse zoom (icons and empty content) the wheel scrolls as usual.
    if (!m_mouseZoom) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    m_autoZoom = false;
    // angleDelta counts eighths of a degree, 120 per notch: one notch up multiplies the zoom by
    // 1.25, one down divides it by 1.25, and a 60 half step multiplies by about 1.118.
    setZoom(m_zoom * std::pow(kWheelStepFactor, delta / 120.0), event->position());
    event->accept();
}

void BinaryViewer::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a picture starts panning; the press point and the scroll values are
    // stored so moves are measured from the press.
    if (!m_mouseZoom || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragStart = event->position().toPoint();
    m_dragScrollStart = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void BinaryViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // Dragging 30 px right lowers the horizontal scroll value by 30, so the image follows the
    // pointer; the scroll bars clamp to their range.
    const QPoint moved = event->position().toPoint() - m_dragStart;
    horizontalScrollBar()->setValue(m_dragScrollStart.x() - moved.x());
    verticalScrollBar()->setValue(m_dragScrollStart.y() - moved.y());
}

void BinaryViewer::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    viewport()->unsetCursor();
}

void BinaryViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Left double-click opens the content; empty content is skipped so no empty temporary file is
    // made.
    if (event->button() == Qt::LeftButton)
        openContentIfNotEmpty();
}

void BinaryViewer::scrollContentsBy(int, int)
{
    // imageOrigin() reads the scroll bar values, so a scroll only needs a repaint, not the default
    // shifting of the viewport.
    viewport()->update();
}

} // namespace rowcrate
