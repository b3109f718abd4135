#pragma once

#include <QColor>
#include <QFrame>
#include <QList>

class QLabel;
class QVBoxLayout;

namespace rowcrate
{

/**
 * A panel with a coloured header band carrying a caption (and optional pictures at its left)
 * above a body that holds the panel's content. Content goes into body()'s layout, whose
 * margins are the panel's inner margins. The caption is drawn `captionIndent` pixels from the
 * left so pictures placed there stay clear of it. Pictures belong to the panel.
 */
class HeaderPanel : public QFrame
{
    Q_OBJECT

  public:
    /// The band's gradient, its bottom line and its caption colour.
    struct HeaderColours {
        QColor start;
        QColor end;
        QColor line;
        QColor text;
    };

    explicit HeaderPanel(QWidget *parent = nullptr);

    /// The light blue band on a light palette; on a dark one a band tinted from the palette's
    /// own colours, with the palette's text colour, so the caption stays readable.
    static HeaderColours headerColours(const QPalette &palette);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    int headerHeight() const { return m_headerHeight; }
    void setHeaderHeight(int height);
    int captionIndent() const { return m_captionIndent; }
    void setCaptionIndent(int indent);

    QFont headerFont() const;
    /// Gives the header a font of its own (otherwise it uses the panel's font).
    void setHeaderFont(const QFont &font);
    bool hasOwnHeaderFont() const { return m_ownHeaderFont; }

    QWidget *body() const { return m_body; }
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }

    /// Adds a picture to the band, `left` pixels from the panel's left, centred vertically.
    QLabel *addPicture(const QPixmap &pixmap, int left, const QString &objectName);
    const QList<QLabel *> &pictures() const { return m_pictures; }
    /// Places every picture at top = (header height - picture height) / 2.
    void centrePictures();

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QString m_caption;
    int m_headerHeight = 24;
    int m_captionIndent = 8;
    QFont m_headerFont;
    bool m_ownHeaderFont = false;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_outerLayout = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QList<QLabel *> m_pictures;
};

} // namespace rowcrate
