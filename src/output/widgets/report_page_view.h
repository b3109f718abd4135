#pragma once

#include <QAbstractScrollArea>

namespace rowcrate
{

class ReportLayout;
class ReportRenderer;

/**
 * The pages of a report one under the other on a grey ground, at a zoom factor (1.0: the
 * page's real size on the screen). Only the pages in view are drawn, each time they come into
 * view, so a report of thousands of pages costs no more memory than one of a single page.
 */
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT

  public:
    static constexpr int kPageGap = 16;

    explicit ReportPageView(QWidget *parent = nullptr);

    /// Shows the report's pages; the renderer and layout must outlive the view or the next
    /// call. The layout's page count and size are read at every paint.
    void setReport(const ReportRenderer *renderer, const ReportLayout *layout);
    /// Call after the layout was paginated again.
    void reportChanged();

    qreal zoomFactor() const { return m_zoom; }
    void setZoomFactor(qreal zoom);
    int pageCount() const;
    /// The page at the top of the view (0-based).
    int currentPage() const;
    void showPage(int index);

  Q_SIGNALS:
    void currentPageChanged(int index);
    void zoomFactorChanged(qreal zoom);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    /// Screen pixels per report pixel.
    qreal scale() const;
    QSize pageSizeOnScreen() const;
    void updateScrollBars();

    const ReportRenderer *m_renderer = nullptr;
    const ReportLayout *m_layout = nullptr;
    qreal m_zoom = 1.0;
    int m_lastPage = -1;
};

} // namespace rowcrate
