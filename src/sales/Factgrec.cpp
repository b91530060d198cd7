/*
 * Lays out the dialog in code, fills its defaults when the form is created, and turns what was
 * chosen into one TGeneracionRecibos for GenerarAlbaranesRecibos. The constructor does not touch
 * the database; FormCreate reads the series and groupings, through the create event. Procesando
 * ties the handlers together: pbConformeClick raises it round the generation, and accepting,
 * cancelling and closing are refused meanwhile.
 */
#include "Factgrec.h"

#include "RecibosAlbaran.h"
#include "SentenciasVentas.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>
#include <sales/MDFacturacion.h>

namespace qvn {

// Gives the handlers the names they can be found by, on top of those of TForm. FormCloseQuery is
// not listed; the constructor connects it directly.
const TMetaClass &TfFACTGREC::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTGREC"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfFACTGREC::FormCreate)
            .Method(QStringLiteral("pbConformeClick"), &TfFACTGREC::pbConformeClick)
            .Method(QStringLiteral("pbCancelarClick"), &TfFACTGREC::pbCancelarClick)
            .Method(QStringLiteral("pbRangoGruposAnalisisClick"), &TfFACTGREC::pbRangoGruposAnalisisClick);
    return meta;
}

TfFACTGREC::TfFACTGREC(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fFACTGREC"))
{
    SetCaption(QStringLiteral("Generación de Albaranes de Recibos"));
    SetClientSize(420, 250);
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // The top of the current row. The helpers below hold it by reference, so raising it moves
    // whatever is added next: the rows fall at 12, 42, 72, 102 and 132, the groups button at 166
    // and the last buttons at 210.
    int y = 12;
    // Captions are read as UTF-8 because they carry accents, while the component names are plain
    // Latin. The three pixels lower the text to the middle of the 23-pixel field beside it.
    const auto etiqueta = [&](const char *Nombre, const char *Texto, int x) {
        Add<TLabel>(this, QString::fromLatin1(Nombre), TBounds{x, y + 3, 110, 17},
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    // Largo limits the typing: nine characters hold the default upper customer 999999999, ten a
    // date with a four-digit year.
    const auto edit = [&](const char *Nombre, int x, int Ancho, int Largo) {
        return Add<TEdit>(this, QString::fromLatin1(Nombre), TBounds{x, y, Ancho, 23},
                          [&](TEdit &e) { e.setMaxLength(Largo); });
    };
    const auto lista = [&](const char *Nombre) {
        return Add<TComboBox>(this, QString::fromLatin1(Nombre), TBounds{126, y, 280, 23});
    };
    etiqueta("LabelDesdeCliente", "Desde Cliente", 12);
    DesdeCliente = edit("DesdeCliente", 126, 100, 9);
    etiqueta("LabelHastaCliente", "Hasta", 240);
    HastaCliente = edit("HastaCliente", 290, 116, 9);
    y += 30;
    etiqueta("LabelSerie", "Serie Albaranes", 12);
    EditSerie = lista("EditSerie");
    y += 30;
    etiqueta("LabelFechaAlbaran", "Fecha Albarán", 12);
    FechaAlbaran = edit("FechaAlbaran", 126, 100, 10);
    y += 30;
    etiqueta("LabelAgrupacion", "Agrupación", 12);
    EditTipoAgrupacion = lista("EditTipoAgrupacion");
    y += 30;
    etiqueta("LabelPeriodicidad", "Periodicidad", 12);
    // Moves 72 pixels with each box, giving 126, 198, 270 and 342; the fourth ends at 414, just
    // inside the width of 420.
    int x = 126;
    const auto casilla = [&](const char *Nombre, const char *Texto) {
        auto *c = Add<TCheckBox>(this, QString::fromLatin1(Nombre), TBounds{x, y, 72, 23},
                                 [&](TCheckBox &b) { b.setText(QString::fromUtf8(Texto)); });
        x += 72;
        return c;
    };
    GenerarMensual = casilla("GenerarMensual", "Mensual");
    GenerarTrimestral = casilla("GenerarTrimestral", "Trimestral");
    GenerarSemestral = casilla("GenerarSemestral", "Semestral");
    GenerarAnual = casilla("GenerarAnual", "Anual");
    y += 34;
    pbRangoGruposAnalisis =
        Add<TButton>(this, QStringLiteral("pbRangoGruposAnalisis"), TBounds{126, y, 220, 25}, [this](TButton &b) {
            b.SetCaption(QStringLiteral("Desde-Hasta Grupo de Análisis"));
            b.SetOnClick([this](TComponent *Sender) { pbRangoGruposAnalisisClick(Sender); });
        });
    y += 44;
    pbConforme = Add<TButton>(this, QStringLiteral("pbConforme"), TBounds{240, y, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Conforme"));
        b.SetHint(QStringLiteral("Aceptar los datos seleccionados"));
        b.SetOnClick([this](TComponent *Sender) { pbConformeClick(Sender); });
    });
    pbCancelar = Add<TButton>(this, QStringLiteral("pbCancelar"), TBounds{326, y, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("C&ancelar"));
        b.SetHint(QStringLiteral("Abandonar la selección"));
        b.SetOnClick([this](TComponent *Sender) { pbCancelarClick(Sender); });
    });
    // Replaces the height given at the start with the one the rows came to, 210 + 37 = 247.
    SetClientSize(420, y + 37);
    SetOnCloseQuery([this](TComponent *Sender, bool &CanClose) { FormCloseQuery(Sender, CanClose); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfFACTGREC::FormCreate(TComponent *)
{
    // The two defaults span the nine-digit customer numbers, so an untouched range leaves out none
    // of them from 0 up.
    DesdeCliente->setText(QStringLiteral("0"));
    HastaCliente->setText(QStringLiteral("999999999"));
    QStringList series;
    for (const QVariantMap &f : bd::Filas(QStringLiteral("SELECT Codigo FROM SERIE ORDER BY Codigo")))
        series << f.value(QStringLiteral("Codigo")).toString().trimmed();
    EditSerie->SetItems(series);
    // An empty table leaves nothing selected instead of pointing at a first entry that does not
    // exist.
    EditSerie->SetItemIndex(series.isEmpty() ? -1 : 0);
    // Disabled, the list still keeps its first series selected, and pbConformeClick passes that
    // one on.
    EditSerie->SetEnabled(MDFacturacion && MDFacturacion->Parametro(QStringLiteral("Series")).trimmed() == u"SI");
    QStringList agrupaciones;
    for (const QVariantMap &f : bd::Filas(QStringLiteral("SELECT Codigo FROM AGRPCION ORDER BY Codigo")))
        agrupaciones << f.value(QStringLiteral("Codigo")).toString().trimmed();
    EditTipoAgrupacion->SetItems(agrupaciones);
    EditTipoAgrupacion->SetItemIndex(agrupaciones.isEmpty() ? -1 : 0);
    FechaAlbaran->setText(DateToStr(TDateTime::FromQDate(Clock::Today())));
    GenerarMensual->SetChecked(true);
    GruposAnalisisSeleccionados.clear();
    Procesando = false;
}

void TfFACTGREC::pbRangoGruposAnalisisClick(TComponent *)
{
    // The current selection goes in as well as out. Without the module it stays as it was.
    if (ModuloDatos)
        GruposAnalisisSeleccionados =
            ModuloDatos->SeleccionGruposAnalisis(QStringLiteral("Articulo,Cliente"), GruposAnalisisSeleccionados);
}

void TfFACTGREC::pbConformeClick(TComponent *)
{
    // Stops a second click from starting another run while the first is still going.
    if (Procesando)
        return;
    // Bad input is told and the dialog stays open for it to be mended.
    if (!EsEnteroValido(DesdeCliente->text(), QStringLiteral("Desde Cliente")) ||
        !EsEnteroValido(HastaCliente->text(), QStringLiteral("Hasta Cliente")) ||
        !EsFechaValida(FechaAlbaran->text(), QStringLiteral("Fecha Albarán")))
        return;
    TGeneracionRecibos generacion;
    generacion.DesdeCliente = DesdeCliente->text().trimmed().toLongLong();
    generacion.HastaCliente = HastaCliente->text().trimmed().toLongLong();
    // A text that is empty or not a number gives series 0.
    generacion.Serie = EditSerie->Text().toInt();
    generacion.Fecha = TextoAFechaHora(FechaAlbaran->text()).ToQDateTime().date();
    generacion.Agrupacion = EditTipoAgrupacion->Text();
    // The captions themselves travel as the periodicities, so renaming a box on screen changes the
    // value sent. With no box ticked the list goes out empty.
    for (TCheckBox *c : {GenerarMensual, GenerarTrimestral, GenerarSemestral, GenerarAnual})
        if (c->Checked())
            generacion.Periodicidades << c->text();
    generacion.GruposAnalisis = GruposAnalisisSeleccionados;
    TResultadoRecibos resultado;
    {
        // The inner scope ends the wait cursor and the flag before the warning is shown and the
        // dialog closed; with Procesando still true, FormCloseQuery would refuse the close.
        TCursorGuard espera;
        Procesando = true;
        // Lowers the flag also when the generation throws; otherwise the dialog could no longer be
        // accepted, cancelled or closed.
        const auto fin = OnScopeExit([this] { Procesando = false; });
        resultado = GenerarAlbaranesRecibos(generacion);
    }
    UltimoAlbaranGenerado = resultado.Albaranes.isEmpty() ? 0 : resultado.Albaranes.last();
    if (!resultado.Incidencias.isEmpty())
        MensajeAviso(resultado.Incidencias.join(QStringLiteral("\r\n")));
    SetModalResult(mrOk);
}

void TfFACTGREC::pbCancelarClick(TComponent *)
{
    if (!Procesando)
        SetModalResult(mrCancel);
}

void TfFACTGREC::FormCloseQuery(TComponent *, bool &CanClose)
{
    // Covers the ways of closing that do not pass through pbCancelarClick, such as the button in
    // the title bar.
    CanClose = !Procesando;
}

} // namespace qvn
