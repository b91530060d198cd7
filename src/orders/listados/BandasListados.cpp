/*
 * Lays out the shared bands of the order listings and fills the in-memory dataset they print.
 * CrearInformeListado makes the report and its dataset on the form, and the header and footer
 * functions add their bands through the builder. CargarListado runs once the layout exists: it
 * sets the titles, has the caller's Leer fetch the rows and passes them to CargarLineasListado.
 * Its result tells the caller whether there is anything to print. The date functions serve the
 * launching form, which checks its boxes before converting them.
 */
#include "BandasListados.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

namespace qvn {

QString Texto(TClientDataSet &D, const char *Campo)
{
    return D.FieldByName(QLatin1String(Campo))->AsString();
}

TQRFont FuenteListado(double Tamano, bool Negrita, QColor Color)
{
    TQRFont f;
    f.Size = Tamano;
    f.Bold = Negrita;
    f.Color = Color;
    return f;
}

TQuickRep *CrearInformeListado(TForm &Form, TClientDataSet *&LPedido)
{
    auto *informe = Form.Add<TQuickRep>(QStringLiteral("QuickReport"));
    informe->Page().Orientation = TPrinterOrientation::poLandscape;
    informe->Page().PaperSize = TQRPaperSize::A4;
    LPedido = Form.Add<TClientDataSet>(QStringLiteral("LPedido"));
    informe->SetDataSet(LPedido);
    return informe;
}

TCabeceraListado CrearCabeceraListado(TQRBuilder &B)
{
    TCabeceraListado c;
    c.PageHeader = B.Band(TQRBandType::rbPageHeader, QStringLiteral("PageHeader"), 100);
    c.TituloLogotipoEmpresa = B.Image(c.PageHeader, QStringLiteral("TituloLogotipoEmpresa"), {0, 0, 100, 75});
    // The company's name stays on top; the first page's restrictions go where
    // the title stands and push it and the column titles down, never onto the name.
    c.QRTitulo = B.SysData(c.PageHeader, QStringLiteral("QRTitulo"), {0, 20, AnchoListado, 20},
                           TQRSysDataType::qrsReportTitle, {}, Qt::AlignHCenter);
    c.QRTitulo->SetFont(FuenteListado(12, true, QColor(0, 128, 128)));
    c.TituloNombreEmpresa =
        B.Label(c.PageHeader, QStringLiteral("TituloNombreEmpresa"), {0, 0, AnchoListado, 17}, {}, Qt::AlignHCenter);
    c.TituloNombreEmpresa->SetFont(FuenteListado(10, true));
    return c;
}

TQRLabel *CrearPieListado(TQRBuilder &B, TQRBand *&PageFooter)
{
    PageFooter = B.Band(TQRBandType::rbPageFooter, QStringLiteral("PageFooter"), 40);
    TQRLabel *licencia = B.Label(PageFooter, QStringLiteral("TituloNombreLicencia"), {0, 20, 400, 15}, {});
    B.SysData(PageFooter, QStringLiteral("QRNumeroPagina"), {0, 4, AnchoListado, 15}, TQRSysDataType::qrsPageNumber,
              QStringLiteral("Página "), Qt::AlignHCenter);
    // The item starts at 1047 - 260 = 787, so its right-aligned text ends at the listing's edge.
    // PrepararFechaImpreso recognises it by the start of this text, so the two literals must
    // change together.
    B.SysData(PageFooter, QStringLiteral("QRFechaImpreso"), {AnchoListado - 260, 20, 260, 15},
              TQRSysDataType::qrsDateTime, QStringLiteral("Impreso el "), Qt::AlignRight);
    return licencia;
}

// Searches the controls that exist at the time of the call, so the footer must have been made
// before.
void PrepararFechaImpreso(TQuickRep &Informe)
{
    if (ParametrosAplicacion.DesactivarFechaHoraEnListados)
        for (TQRPrintable *C : Informe.AllControls())
            if (auto *S = dynamic_cast<TQRSysData *>(C); S && S->Text().startsWith(QStringLiteral("Impreso el")))
                S->SetEnabled(false);
}

void CargarLineasListado(TClientDataSet &Datos, const std::vector<TColumnaListado> &Columnas,
                         const QList<QVariantMap> &Lineas)
{
    // Closed and stripped of its definitions first, so that a second run does not add the same
    // columns again.
    Datos.Close();
    Datos.ClearFieldDefs();
    for (const TColumnaListado &c : Columnas)
        Datos.AddFieldDef(QLatin1String(c.Nombre), c.Tipo, c.Longitud);
    Datos.CreateDataSet();
    for (const QVariantMap &l : Lineas) {
        Datos.Append();
        for (const TColumnaListado &c : Columnas) {
            // A column the row does not carry gives a null value here and stays null, so Leer may
            // leave keys out.
            const QVariant valor = l.value(QLatin1String(c.Nombre));
            if (!valor.isNull() &&
                !(valor.typeId() == QMetaType::QString && valor.toString().isEmpty() && c.Tipo != TFieldType::ftString))
                Datos.FieldByName(QLatin1String(c.Nombre))->SetValue(valor);
        }
        Datos.Post();
    }
    // Appending leaves the cursor on the last row, so it is taken back to the first.
    Datos.First();
}

bool CargarListado(TQuickRep &Informe, TQRLabel &NombreEmpresa, const TLecturaListado &Lectura, TClientDataSet &Datos,
                   const std::vector<TColumnaListado> &Columnas)
{
    NombreEmpresa.SetCaption(SesionAplicacion.NombreEmpresa);
    Informe.SetReportTitle(Lectura.Titulo);
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), Lectura.Progreso, Lectura.TextoProgreso);
    // Takes the progress message down on every way out, also when Leer throws.
    const auto progreso = OnScopeExit([] {
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
    });
    // Both stay empty without ModuloDatos, and Leer then gets no joins or conditions.
    QString join, donde;
    if (ModuloDatos)
        ModuloDatos->AsignaCondicionesSQLGA(Lectura.Grupos, Lectura.Enlaces, join, donde);
    const QList<QVariantMap> lineas = Lectura.Leer(join, donde);
    // Loaded even when no row was read, so the dataset has its columns and nothing of an earlier
    // run.
    CargarLineasListado(Datos, Columnas, lineas);
    if (!lineas.isEmpty())
        return true;
    MensajeInformacion(QStringLiteral("No existen datos para listar"));
    return false;
}

bool FechasEntregaValidas(const TEdit &Desde, const TEdit &Hasta)
{
    // The first box that fails ends the check, so two wrong dates give one message.
    return (Desde.Text().trimmed().isEmpty() || EsFechaValida(Desde.Text(), QStringLiteral("Desde Fecha Entrega"))) &&
           (Hasta.Text().trimmed().isEmpty() || EsFechaValida(Hasta.Text(), QStringLiteral("Hasta Fecha Entrega")));
}

QDate FechaRango(const TEdit &Edit)
{
    // Converts without checking, so the box should have passed FechasEntregaValidas.
    return Edit.Text().trimmed().isEmpty() ? QDate() : TextoAFechaHora(Edit.Text()).ToQDateTime().date();
}

} // namespace qvn
