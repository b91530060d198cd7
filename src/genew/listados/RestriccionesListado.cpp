/*
 * Builds the restrictions text by walking a form's focus chain, then fits a page header with the
 * memo that prints it. ActivarRestriccionesListado stores the header's height and label positions
 * in the shared CabeceraListado and installs a before-print handler. At print time that handler
 * wraps report, header and memo in the adapter below and passes it to PageHeaderBeforePrint.
 * CabeceraListado holds one header at a time, so activating a second one replaces the first one's
 * measures.
 */
#include "RestriccionesListado.h"

#include <genew/data/Funciones.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/servicios/ServiciosPresentacion.h>
#include <platform/report/QRBuilder.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

namespace qvn {

namespace {

// The page header as the restrictions rule sees it.
class TBandaCabeceraQR : public IBandaCabecera
{
public:
    TBandaCabeceraQR(TQuickRep &Report, TQRBand &Cabecera, TQRMemo &Memo)
        : Report(Report), Cabecera(Cabecera), Memo(Memo)
    {}
    bool Apaisado() const override { return Report.Page().Orientation == TPrinterOrientation::poLandscape; }
    QString TextoMemo() const override { return Memo.Lines().join(QLatin1Char('\n')); }
    void SetTextoMemo(const QString &Texto) override { Memo.SetLines({Texto}); }
    void SetMemoActivo(bool Activo, int Alto) override
    {
        Memo.SetEnabled(Activo);
        Memo.SetHeight(Alto);
    }
    void SetAltoBanda(int Alto) override { Cabecera.SetHeight(Alto); }
    // Names of the labels in the header, without the restrictions memo, so that the memo is not
    // handled as one of the labels around it.
    QStringList Etiquetas() const override
    {
        QStringList nombres;
        for (TQRPrintable *C : Cabecera.Controls())
            if (dynamic_cast<TQRCustomLabel *>(C) && C != &Memo)
                nombres.append(C->Name());
        return nombres;
    }
    void SetArribaEtiqueta(const QString &Nombre, int Arriba) override
    {
        // There is no early exit: each control whose name matches, ignoring case, is moved.
        for (TQRPrintable *C : Cabecera.Controls())
            if (C->Name().compare(Nombre, Qt::CaseInsensitive) == 0)
                C->SetTop(Arriba);
    }

private:
    TQuickRep &Report;
    TQRBand &Cabecera;
    TQRMemo &Memo;
};

} // namespace

QString TextoRestriccionesListado(TForm &Form)
{
    QString texto;
    QWidget *control = Form.nextInFocusChain();
    // The focus chain is a ring, so coming back to the form ends the walk; the 10000 steps bound
    // it should the form not be met again. The ring can also hold widgets outside the form, hence
    // the isAncestorOf test.
    for (int vueltas = 0; control && control != &Form && vueltas < 10000;
         control = control->nextInFocusChain(), ++vueltas) {
        if (control->objectName() == u"VisualizacionPrevia" || !Form.isAncestorOf(control))
            continue;
        if (auto *edit = dynamic_cast<TEdit *>(control); edit && edit->isEnabled())
            texto += SepararPalabras(edit->objectName()) + QStringLiteral(": ") + edit->Text() + QStringLiteral(", ");
        else if (auto *combo = dynamic_cast<TComboBox *>(control); combo && combo->isEnabled())
            texto += SepararPalabras(combo->objectName()) + QStringLiteral(": ") + combo->Text() + QStringLiteral(", ");
        else if (auto *casilla = dynamic_cast<TCheckBox *>(control);
                 casilla && casilla->isEnabled() && casilla->Checked())
            texto += casilla->Caption() + QStringLiteral(", ");
        else if (auto *radio = dynamic_cast<TRadioButton *>(control); radio && radio->isEnabled() && radio->Checked())
            texto += radio->Caption() + QStringLiteral(", ");
    }
    if (Form.FindComponent(QStringLiteral("pbRangoGruposAnalisis")))
        texto += TextoSeleccionGruposAnalisis;
    // Cleaned once at the end, so captions and typed values go through it as well as the control
    // names.
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    texto.remove(QStringLiteral("Edit"));
    return texto;
}

TQRMemo *ActivarRestriccionesListado(TQuickRep &Report, TQRBand &Cabecera, TQRMemo *Memo, double Arriba, double Ancho,
                                     const QString &Texto, TComponent *Dueno)
{
    // A memo passed in keeps its own font and place; pass back the returned one on later calls, or
    // another is created.
    if (!Memo) {
        TQRBuilder B(Report, Dueno);
        Memo = B.Memo(&Cabecera, QStringLiteral("MemoRestriccionesListado"), {0, Arriba, Ancho, 15});
        TQRFont letra;
        letra.Size = 8;
        letra.Color = QColor(128, 0, 0);
        Memo->SetFont(letra);
    }
    // Taken before the handler can move a label. Each entry is name=top with the decimals cut: a
    // label Titulo at 12.7 gives "Titulo=12".
    QStringList posiciones;
    for (TQRPrintable *C : Cabecera.Controls())
        if (dynamic_cast<TQRCustomLabel *>(C) && C != Memo)
            posiciones.append(C->Name() + QLatin1Char('=') + QString::number(int(C->Top())));
    CabeceraListado.PosicionesCabeceraListado = posiciones;
    CabeceraListado.AlturaCabeceraListado = int(Cabecera.Height());
    CabeceraListado.ImprimirRestriccionesListado = true;
    QString texto = Texto;
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    texto.remove(QStringLiteral("Edit"));
    Memo->SetLines({texto});
    // The handler keeps references to the report and header and the memo's pointer, so the three
    // must outlive it.
    Cabecera.SetBeforePrint([&Report, &Cabecera, Memo](TQRCustomBand *, bool &) {
        TBandaCabeceraQR banda(Report, Cabecera, *Memo);
        PageHeaderBeforePrint(banda);
    });
    return Memo;
}

} // namespace qvn
