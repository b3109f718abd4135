#pragma once

#include "query/file_format_identifier.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;

namespace rowcrate
{

/// Image view for the large-object cell selected in a results grid (objectName "binaryViewer").
///
/// showContent() takes a copy of the cell's bytes: content the image reader can load is shown as
/// a picture (fitted to the view when larger, else at 100 %, with mouse-wheel zoom and drag
/// scrolling); anything else is shown as the icon of its recognised file type at 100 %, without
/// mouse zoom. The tooltip carries the description, the picture size and the byte size.
/// clearContent() is for a cell without a large object: the view empties and both actions are
/// disabled.
///
/// openAction() ("actOpenBinary") writes the content to a new temporary file with a fitting
/// extension, hands its name to the temp-file registrar (which deletes it at exit, together with
/// the same name without its last extension) and opens it through the LinkOpener.
/// saveAction() ("actSaveBinary") asks the SaveDialog for a file name and writes the content
/// there. The actions are owned by the viewer; whoever hosts it puts them on a toolbar. Write
/// failures are reported through errorOccurred() and leave no file behind.
///
/// The LinkOpener and SaveDialog are not owned and must outlive the viewer; without them the
/// desktop's URL handler and a modal file dialog are used.
class BinaryViewer : public QAbstractScrollArea
{
    Q_OBJECT

  public:
    using FileType = FileFormatIdentifier::FileType;
    using ImageFormat = FileFormatIdentifier::ImageFormat;
    using TempFileRegistrar = std::function<void(const QString &path)>;

    /// Opens a document with the program the desktop associates with it; reports its own errors.
    class LinkOpener
    {
      public:
        virtual ~LinkOpener() = default;
        virtual void openLink(const QString &target) = 0;
    };

    struct SaveRequest {
        QStringList nameFilters; ///< Qt name filters, e.g. "Portable Network Graphics (*.png)"
        QString selectedFilter;  ///< one of nameFilters
        QString defaultSuffix;   ///< without the dot
    };

    /// Asks the user where to save; returns an empty name when cancelled.
    class SaveDialog
    {
      public:
        virtual ~SaveDialog() = default;
        virtual QString chooseFileName(const SaveRequest &request) = 0;
    };

    explicit BinaryViewer(QWidget *parent = nullptr);
    ~BinaryViewer() override;

    void setLinkOpener(LinkOpener *opener);
    void setSaveDialog(SaveDialog *dialog);
    void setTempFileRegistrar(TempFileRegistrar registrar);
    /// Folder for the files made by "Open"; the system's temporary folder by default.
    void setTempFolder(const QString &folder);

    QAction *openAction() const { return m_openAction; }
    QAction *saveAction() const { return m_saveAction; }

    void clearContent();
    void showContent(const QByteArray &bytes);

    /// True after showContent() until clearContent(), even for empty content.
    bool hasContent() const { return m_hasContent; }
    const QByteArray &content() const { return m_content; }
    bool isPicture() const { return m_isPicture; }
    ImageFormat imageFormat() const { return m_imageFormat; }
    FileType fileType() const { return m_fileType; }
    /// Description and extension of the picture format or of the file type.
    QString contentDescription() const;
    QString contentExtension() const;
    QString hintText() const { return toolTip(); }
    /// The shown image: the picture itself or the file-type icon.
    const QImage &shownImage() const { return m_image; }
    /// Display scale, 1.0 being 100 %.
    double zoom() const { return m_zoom; }
    bool isMouseZoomEnabled() const { return m_mouseZoom; }

  public Q_SLOTS:
    /// "Open"; returns whether the file was written and handed to the opener.
    bool openContent();
    /// For a grid cell's double-click: opens unless the content is empty.
    void openContentIfNotEmpty();
    /// "Save"; returns whether a file was written.
    bool saveContent();

  Q_SIGNALS:
    void errorOccurred(const QString &message);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    bool loadPicture();
    void showFileTypeIcon();
    void updateHint(const QString &caption);
    void applyAutoZoom();
    void setZoom(double zoom, QPointF anchor);
    void updateScrollBars();
    QPointF imageOrigin() const;
    bool writeFile(const QString &path, QString *error) const;

    QAction *m_openAction = nullptr;
    QAction *m_saveAction = nullptr;
    LinkOpener *m_linkOpener = nullptr;
    SaveDialog *m_saveDialog = nullptr;
    std::unique_ptr<LinkOpener> m_defaultLinkOpener;
    std::unique_ptr<SaveDialog> m_defaultSaveDialog;
    TempFileRegistrar m_registerTempFile;
    QString m_tempFolder;

    QByteArray m_content;
    bool m_hasContent = false;
    bool m_isPicture = false;
    ImageFormat m_imageFormat = ImageFormat::Other;
    FileType m_fileType = FileType::Unknown;

    QImage m_image;
    double m_zoom = 1.0;
    bool m_autoZoom = true; // fit-or-100 % is reapplied on resize until the user zooms
    bool m_mouseZoom = false;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_dragScrollStart;
};

} // namespace rowcrate
