// The compact way a fixed listing declares its layout once in C++: bands in
// print order and the controls on them, each with its name, its place in
// report pixels and the few settings that differ from the defaults. Every
// component is owned by the builder's owner (the listing's form), so names
// find components as they do on a form.
//
//   TQRBuilder B(Report);
//   auto *Cabecera = B.Band(TQRBandType::rbPageHeader, "PageHeader", 99);
//   B.SysData(Cabecera, "QRTitulo", {0, 12, 750, 20}, TQRSysDataType::qrsReportTitle)->SetAlignment(Qt::AlignHCenter);
//   auto *Grupo = B.Group("BandaGrupo1", 24, "CodigoCliente");
//   auto *Pie = B.GroupFooter(Grupo, "BandaPieGrupo1", 20);
//   B.Sum(Pie, "SumaImporte", {600, 2, 100, 15}, "Importe", "#,##0.00");
#pragma once

#include <platform/report/QuickRep.h>

namespace qvn {

class TQRBuilder
{
public:
    explicit TQRBuilder(TQuickRep &Report, TComponent *Owner = nullptr)
        : FReport(Report), FOwner(Owner ? Owner : (Report.Owner() ? Report.Owner() : &Report))
    {}

    TQRBand *Band(TQRBandType Type, const QString &Name, double Height)
    {
        return Named(new TQRBand(&FReport, Type, FOwner), Name, Height);
    }
    TQRChildBand *Child(TQRCustomBand *Parent, const QString &Name, double Height)
    {
        return Named(new TQRChildBand(&FReport, Parent, FOwner), Name, Height);
    }
    TQRGroup *Group(const QString &Name, double Height, const QString &Expression)
    {
        auto *G = Named(new TQRGroup(&FReport, FOwner), Name, Height);
        G->SetExpression(Expression);
        return G;
    }
    TQRBand *GroupFooter(TQRGroup *Group, const QString &Name, double Height)
    {
        auto *F = Band(TQRBandType::rbGroupFooter, Name, Height);
        Group->SetFooterBand(F);
        return F;
    }
    TQRSubDetail *SubDetail(const QString &Name, double Height, TDataSet *DataSet, TQRSubDetail *Master = nullptr)
    {
        auto *S = Named(new TQRSubDetail(&FReport, FOwner), Name, Height);
        S->SetDataSet(DataSet);
        S->SetMaster(Master);
        return S;
    }
    // The header or footer band of a sub-detail.
    TQRBand *SubDetailHeader(TQRSubDetail *Sub, const QString &Name, double Height)
    {
        auto *B = Band(TQRBandType::rbGroupHeader, Name, Height);
        Sub->SetHeaderBand(B);
        return B;
    }
    TQRBand *SubDetailFooter(TQRSubDetail *Sub, const QString &Name, double Height)
    {
        auto *B = Band(TQRBandType::rbGroupFooter, Name, Height);
        Sub->SetFooterBand(B);
        return B;
    }

    TQRLabel *Label(TQRCustomBand *Band, const QString &Name, const QRectF &Rect, const QString &Caption,
                    Qt::Alignment Alignment = Qt::AlignLeft)
    {
        auto *L = Place(new TQRLabel(Band, FOwner), Name, Rect, Alignment);
        L->SetCaption(Caption);
        return L;
    }
    // A field of the report's dataset, of a sub-detail band's own, or of DataSet when given.
    TQRDBText *Field(TQRCustomBand *Band, const QString &Name, const QRectF &Rect, const QString &DataField,
                     Qt::Alignment Alignment = Qt::AlignLeft, const QString &Mask = {}, TDataSet *DataSet = nullptr)
    {
        auto *T = Place(new TQRDBText(Band, FOwner), Name, Rect, Alignment);
        const auto *Sub = dynamic_cast<TQRSubDetail *>(Band);
        T->SetDataSet(DataSet ? DataSet : Sub ? Sub->DataSet() : FReport.DataSet());
        T->SetDataField(DataField);
        T->SetMask(Mask);
        return T;
    }
    TQRExpr *Expr(TQRCustomBand *Band, const QString &Name, const QRectF &Rect, const QString &Expression,
                  const QString &Mask = {}, Qt::Alignment Alignment = Qt::AlignRight)
    {
        auto *E = Place(new TQRExpr(Band, FOwner), Name, Rect, Alignment);
        E->SetExpression(Expression);
        E->SetMask(Mask);
        return E;
    }
    // "Sum(" + field + ")", reset after each print (a group or report total).
    TQRExpr *Sum(TQRCustomBand *Band, const QString &Name, const QRectF &Rect, const QString &FieldName,
                 const QString &Mask = {})
    {
        auto *E = Expr(Band, Name, Rect, QStringLiteral("Sum(") + FieldName + QLatin1Char(')'), Mask);
        E->SetResetAfterPrint(true);
        return E;
    }
    TQRSysData *SysData(TQRCustomBand *Band, const QString &Name, const QRectF &Rect, TQRSysDataType Data,
                        const QString &Text = {}, Qt::Alignment Alignment = Qt::AlignLeft)
    {
        auto *S = Place(new TQRSysData(Band, FOwner), Name, Rect, Alignment);
        S->SetData(Data);
        S->SetText(Text);
        return S;
    }
    TQRMemo *Memo(TQRCustomBand *Band, const QString &Name, const QRectF &Rect, const QStringList &Lines = {})
    {
        auto *M = Place(new TQRMemo(Band, FOwner), Name, Rect, Qt::AlignLeft);
        M->SetLines(Lines);
        return M;
    }
    TQRShape *Shape(TQRCustomBand *Band, const QString &Name, const QRectF &Rect,
                    TQRShapeType Type = TQRShapeType::qrsHorLine)
    {
        auto *S = new TQRShape(Band, FOwner);
        S->SetName(Name);
        S->SetBounds(Rect.x(), Rect.y(), Rect.width(), Rect.height());
        S->SetShape(Type);
        return S;
    }
    TQRImage *Image(TQRCustomBand *Band, const QString &Name, const QRectF &Rect)
    {
        auto *I = new TQRImage(Band, FOwner);
        I->SetName(Name);
        I->SetBounds(Rect.x(), Rect.y(), Rect.width(), Rect.height());
        return I;
    }

private:
    template <class B> B *Named(B *Band, const QString &Name, double Height)
    {
        Band->SetName(Name);
        Band->SetHeight(Height);
        return Band;
    }
    template <class L> L *Place(L *Label, const QString &Name, const QRectF &Rect, Qt::Alignment Alignment)
    {
        Label->SetName(Name);
        Label->SetBounds(Rect.x(), Rect.y(), Rect.width(), Rect.height());
        Label->SetAlignment(Alignment);
        return Label;
    }

    TQuickRep &FReport;
    TComponent *FOwner;
};

} // namespace qvn
