#pragma once

#include <QImage>
#include <QString>

#include <vector>

#include "core/cashflow/Evaluate.h"
#include "core/cashflow/Table.h"
#include "ui/kit/Pictures.h"

class QContextMenuEvent;

namespace orvanta::ui {

// A picture of the cash-flow window: drawn for the screen it is on at its
// present size, so it stays sharp at every scale, with a context menu whose
// 図をコピー puts it on the clipboard as an image.
class CashFlowPicture : public PictureBox {
    Q_OBJECT
public:
    explicit CashFlowPicture(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The picture as the screen shows it, at the screen's pixel ratio.
    QImage Image() const;
    void CopyToClipboard() const;

protected:
    virtual void Paint(QPainter& p, const QRectF& area) const = 0;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// キャッシュフロー図: an arrow a period, up for a receipt and down for a
// payment, scaled to the amounts, the periods on the axis below; a long run
// of one amount is drawn as its first periods, a break and its last period.
class FlowPicture final : public CashFlowPicture {
    Q_OBJECT
public:
    explicit FlowPicture(QWidget* parent);
    // The table as the core read it; no rows draw the axis alone.
    void SetRows(std::vector<core::cashflow::Row> rows);

private:
    void Paint(QPainter& p, const QRectF& area) const override;
    std::vector<core::cashflow::Row> m_rows;
};

// 正味現価の図: the net present value against the rate, over a range that
// holds every rate of return and the given rate, with the zero line, each
// rate of return marked and labelled, and the given rate marked.
class ProfilePicture final : public CashFlowPicture {
    Q_OBJECT
public:
    explicit ProfilePicture(QWidget* parent);
    // After 計　算: the rows, their rates of return and the given rate.
    void SetProfile(std::vector<core::cashflow::Row> rows, const core::cashflow::Results& results,
                    const core::cashflow::Decimal& rate, const QString& rateText);
    // Nothing calculated for the table as it is now.
    void Clear();

private:
    void Paint(QPainter& p, const QRectF& area) const override;

    std::vector<core::cashflow::Row> m_rows;
    core::cashflow::Results m_results;
    bool m_shown = false;
    double m_rate = 0;
    QString m_rateText;
};

}  // namespace orvanta::ui
