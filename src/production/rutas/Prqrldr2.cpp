/*
 * Prints auxiliary route sheets from print tables that are filled again at each run. The
 * constructor builds the bands and their handlers, FormCreate reads the format's sections and
 * creates the tables, and QuickReportBeforePrint loads the data and lays out the labels. While
 * printing, TemporalRutaAux leads: the title bands narrow the other tables to its current row and
 * the value bands copy the rows into labels. Secciones ties each table to its bands, fields and
 * labels throughout. HojaRutaParametros must be set before the form is created, since FormCreate
 * already takes the format from it.
 */
#include "Prqrldr2.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/listados/Geneprev.h>
#include <genew/listados/ParametrosQuickReport.h>
#include <genew/listados/RestriccionesListado.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/modulo/VentanaProgreso.h>
#include <orders/listados/BandasListados.h>
#include <platform/data/Field.h>

#include <QGuiApplication>
#include <QPalette>

namespace qvn {

// One instance serves the whole program. The format is read when the form is created, but the
// ranges and options are read at each run, so changing them while a preview is open affects its
// next run.
THojaRutaParametros HojaRutaParametros;

// The description is built once, on the first call, and registers FormCreate under its name on top
// of what TForm declares.
const TMetaClass &TfPRQRLDR2::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPRQRLDR2"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfPRQRLDR2::FormCreate);
    return meta;
}

TfPRQRLDR2::TfPRQRLDR2(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPRQRLDR2"))
{
    SetCaption(QStringLiteral("QuickReport Master/Detail"));
    const auto tabla = [this](const char *Nombre) { return Add<TQVNTable>(QString::fromLatin1(Nombre)); };
    TemporalRutaAux = tabla("TemporalRutaAux");
    TemporalOperaciones = tabla("TemporalOperaciones");
    TemporalComponentes = tabla("TemporalComponentes");
    TemporalMargenes = tabla("TemporalMargenes");
    TemporalPieRutaAux = tabla("TemporalPieRutaAux");
    QuickReport = Add<TQuickRep>(QStringLiteral("QuickReport"));
    QuickReport->Page().Orientation = TPrinterOrientation::poLandscape;
    QuickReport->Page().PaperSize = TQRPaperSize::A4;
    // This table drives the report: one detail per row, with the group and sub-details hanging
    // from it.
    QuickReport->SetDataSet(TemporalRutaAux);

    TQRBuilder B(*QuickReport, this);
    const TCabeceraListado cabecera = CrearCabeceraListado(B);
    PageHeader = cabecera.PageHeader;
    TituloNombreEmpresa = cabecera.TituloNombreEmpresa;
    TituloLogotipoEmpresa = cabecera.TituloLogotipoEmpresa;
    QRTitulo = cabecera.QRTitulo;
    // Kept before any run can move them; QuickReportBeforePrint goes back to these values so that
    // the restrictions of successive runs do not push the header further down each time.
    AlturaCabecera = PageHeader->Height();
    ArribaTitulo = QRTitulo->Top();
    // The group breaks when the document, article or route changes, so its footer closes each
    // route's block.
    BandaGrupoRutaAux = B.Group(QStringLiteral("BandaGrupoRutaAux"), 1,
                                QStringLiteral("TemporalRutaAux.NumeroDocumento+TemporalRutaAux.CodigoArticulo+"
                                               "TemporalRutaAux.CodigoRuta"));
    BandaDetalle = B.Band(TQRBandType::rbDetail, QStringLiteral("BandaDetalle"), 17);
    // Banda is a reference to the member pointer, so one call both sets the member to the new
    // sub-detail and returns the band of its titles. The sub-detail is marked to print even if its
    // table has no rows.
    const auto subdetalle = [&B](const char *Titulo, const char *Nombre, TQVNTable *Tabla, TQRSubDetail *&Banda) {
        Banda = B.SubDetail(QString::fromLatin1(Nombre), 17, Tabla);
        Banda->SetPrintIfEmpty(true);
        return B.SubDetailHeader(Banda, QString::fromLatin1(Titulo), 17);
    };
    TQRBand *titulosInternas = subdetalle("TituloSubDetalleOperacionesInternas", "BandaDetalleOperacionesInternas",
                                          TemporalOperaciones, BandaDetalleOperacionesInternas);
    TQRBand *titulosExternas = subdetalle("TituloSubDetalleOperacionesExternas", "BandaDetalleOperacionesExternas",
                                          TemporalOperaciones, BandaDetalleOperacionesExternas);
    TQRBand *titulosComponentes = subdetalle("TituloSubDetalleComponentes", "BandaDetalleComponentes",
                                             TemporalComponentes, BandaDetalleComponentes);
    TQRBand *titulosMargenes =
        subdetalle("TituloSubDetalleMargenes", "BandaDetalleMargenes", TemporalMargenes, BandaDetalleMargenes);
    BandaPieGrupoRutaAux = B.GroupFooter(BandaGrupoRutaAux, QStringLiteral("BandaPieGrupoRutaAux"), 17);
    BandaHijaPieGrupoRutaAux = B.Child(BandaPieGrupoRutaAux, QStringLiteral("BandaHijaPieGrupoRutaAux"), 17);
    TituloNombreLicencia = CrearPieListado(B, PageFooter);

    // Pairs a heading of the print format with its table and bands. The four empty braces are the
    // instructions, fields and two lists of labels, filled in later by FormCreate and
    // DisponerSeccion.
    const auto seccion = [](const char *Cabecera, const char *Etiquetas, TQVNTable *Tabla, TQRCustomBand *Titulos,
                            TQRCustomBand *Datos) {
        return TSeccion{
            QString::fromLatin1(Cabecera), QString::fromLatin1(Etiquetas), Tabla, Titulos, Datos, {}, {}, {}, {}};
    };
    // "[CABECERA]" must stay first: BandaDetalleBeforePrint takes the front element and the loop
    // below starts at 1. Its titles sit in the page header; the footer's titles sit in the group
    // footer and its values in the child band beneath.
    Secciones = {
        seccion("[CABECERA]", "LBDetalle", TemporalRutaAux, PageHeader, BandaDetalle),
        seccion("[LINEAS]", "LBOperacionesInternas", TemporalOperaciones, titulosInternas,
                BandaDetalleOperacionesInternas),
        seccion("[LINEAS2]", "LBOperacionesExternas", TemporalOperaciones, titulosExternas,
                BandaDetalleOperacionesExternas),
        seccion("[LINEAS3]", "LBComponentes", TemporalComponentes, titulosComponentes, BandaDetalleComponentes),
        seccion("[LINEAS4]", "LBMargenes", TemporalMargenes, titulosMargenes, BandaDetalleMargenes),
        seccion("[PIE]", "LBPie", TemporalPieRutaAux, BandaPieGrupoRutaAux, BandaHijaPieGrupoRutaAux)};
    // Each band of values shows its table's current row; the sub-details'
    // tables are restricted to the route printed when their titles print,
    // before their rows are read (the two kinds of operation share one table).
    for (size_t i = 1; i < Secciones.size(); ++i)
        Secciones[i].Datos->SetBeforePrint([this, i](TQRCustomBand *, bool &) { RellenarSeccion(Secciones[i]); });
    struct TRestriccion
    {
        TQRCustomBand *Titulos;
        TQVNTable *Tabla;
        int Claves;
        QString TipoOperacion;
    };
    // Claves is how many of document, article and route restrict the table. Margins use 1 because
    // they belong to the document as a whole; the others use 3, and operations add their type as a
    // further key.
    const TRestriccion restricciones[] = {{titulosInternas, TemporalOperaciones, 3, QStringLiteral("Interna")},
                                          {titulosExternas, TemporalOperaciones, 3, QStringLiteral("Externa")},
                                          {titulosComponentes, TemporalComponentes, 3, QString()},
                                          {titulosMargenes, TemporalMargenes, 1, QString()},
                                          {BandaPieGrupoRutaAux, TemporalPieRutaAux, 3, QString()}};
    // The entry is captured by copy because the array ends with the constructor, while the
    // handlers run later, during printing.
    for (const TRestriccion &r : restricciones)
        r.Titulos->SetBeforePrint(
            [this, r](TQRCustomBand *, bool &) { RestringirARuta(*r.Tabla, r.Claves, r.TipoOperacion); });
    QuickReport->SetBeforePrint([this](TQuickRep *S, bool &P) { QuickReportBeforePrint(S, P); });
    QuickReport->SetOnPreview([this](TQuickRep *S) { QuickReportPreview(S); });
    BandaDetalle->SetBeforePrint([this](TQRCustomBand *S, bool &P) { BandaDetalleBeforePrint(S, P); });
    SetOnCreate([this](TComponent *S) { FormCreate(S); });
}

TfPRQRLDR2::~TfPRQRLDR2()
{
    // Tables that were not given a name are skipped, since there is nothing to drop. Each table
    // has its own try so that a failure does not keep the next ones from being dropped, nor leave
    // the destructor as an exception.
    for (TQVNTable *tabla :
         {TemporalRutaAux, TemporalOperaciones, TemporalComponentes, TemporalMargenes, TemporalPieRutaAux}) {
        if (tabla->TableName().isEmpty())
            continue;
        try {
            tabla->Close();
            tabla->DeleteTable();
        } catch (const std::exception &) {
            // A table that cannot be dropped is left to the next session's clearing.
        }
    }
}

void TfPRQRLDR2::FormCreate(TComponent *)
{
    ListadoCancelado = false;
    PrepararFechaImpreso(*QuickReport);
    AplicarParametrosQuickReport(this, QuickReport);
    // The text of the chosen format is split by section heading. A heading that the format lacks
    // yields an empty list of instructions for its section.
    const QMap<QString, QStringList> instrucciones =
        SeccionesInstrucciones(bd::Valor(QStringLiteral("SELECT Instrucciones FROM IMPRESO WHERE Codigo = ?"),
                                         {HojaRutaParametros.FormatoImpreso})
                                   .toString());
    for (TSeccion &seccion : Secciones)
        seccion.Instrucciones = instrucciones.value(seccion.Cabecera);
    const QStringList &estructuras = EstructurasHojaRutaAuxiliar();
    // Tables and structures are paired by position, so this order must follow that of
    // EstructurasHojaRutaAuxiliar, which may not hold more than these five entries.
    TQVNTable *const tablas[] = {TemporalRutaAux, TemporalOperaciones, TemporalComponentes, TemporalMargenes,
                                 TemporalPieRutaAux};
    for (int i = 0; i < estructuras.size(); ++i)
        CreacionTablaOK(*tablas[i], estructuras[i], SesionAplicacion.CodigoUsuario);
}

// Runs before each preview or print, in a fixed order: lift the old ranges, load the tables,
// switch the parts on or off, lay out the labels and go to the first route. Setting PrintReport to
// false calls the run off.
void TfPRQRLDR2::QuickReportBeforePrint(TQuickRep *, bool &PrintReport)
{
    TituloNombreEmpresa->SetCaption(SesionAplicacion.NombreEmpresa);
    TituloNombreLicencia->SetCaption(ModuloDatos ? ModuloDatos->NombreEmpresaListados()
                                                 : SesionAplicacion.NombreEmpresa);
    QuickReport->SetReportTitle(QStringLiteral("Listado de Hojas de Rutas Auxiliares de Documentos"));
    for (TQVNTable *tabla : {TemporalOperaciones, TemporalComponentes, TemporalMargenes, TemporalPieRutaAux})
        if (!tabla->Rango().isEmpty())
            tabla->CancelRange(); // a preview's second run loads every route again
    // The count is declared outside the block because the progress window ends with it, before the
    // message about missing data can appear. The callback borrows titulo by reference, which is
    // valid because it is used only during the load.
    int rutas = 0;
    {
        const QString titulo = QStringLiteral("Procesamiento de Hojas de Ruta Aux.");
        const TVentanaProgreso progreso(titulo, QStringLiteral("Procesando..."));
        rutas = CargarHojaRutaAuxiliar(
            {TemporalRutaAux, TemporalOperaciones, TemporalComponentes, TemporalMargenes, TemporalPieRutaAux},
            HojaRutaParametros, [&titulo](const QString &Documento, const QString &Articulo, const QString &Ruta) {
                if (ModuloDatos)
                    ModuloDatos->MensajeProgreso({}, titulo,
                                                 QStringLiteral("Procesando H. Ruta N. ") + Documento + u'-' +
                                                     Articulo + u'-' + Ruta);
            });
    }
    if (rutas == 0) {
        MensajeInformacion(QStringLiteral("No existen datos para listar"));
        PrintReport = false;
        return;
    }
    // A part left out prints neither its titles nor its rows.
    const THojaRutaParametros &p = HojaRutaParametros;
    BandaDetalleOperacionesInternas->SetEnabled(p.OperacionesInternas);
    BandaDetalleOperacionesExternas->SetEnabled(p.OperacionesExternas);
    BandaDetalleComponentes->SetEnabled(p.Componentes);
    BandaDetalleMargenes->SetEnabled(p.Margenes);
    BandaPieGrupoRutaAux->SetEnabled(p.TotalesFinales);
    // The layout is repeated for parts that are switched off as well; their bands are disabled, so
    // the labels do not show.
    for (TSeccion &seccion : Secciones)
        DisponerSeccion(seccion);
    if (FormularioRangos && ParametroGeneralListados(QStringLiteral("ListarRestricciones")) == u"SI") {
        // The header as designed, before the first page of this run moves its titles under the list.
        PageHeader->SetHeight(AlturaCabecera);
        QRTitulo->SetTop(ArribaTitulo);
        MemoRestriccionesListado = ActivarRestriccionesListado(
            *QuickReport, *PageHeader, MemoRestriccionesListado, TituloLogotipoEmpresa->Height() + 2,
            TituloNombreEmpresa->Width(), TextoRestriccionesListado(*FormularioRangos), this);
    }
    // The header's restrictions and the first block must start from the first route, whatever row
    // the load ended on.
    TemporalRutaAux->First();
}

void TfPRQRLDR2::QuickReportPreview(TQuickRep *Sender)
{
    TfGENEPREV::Previsualizar(Sender);
}

void TfPRQRLDR2::BandaDetalleBeforePrint(TQRCustomBand *, bool &)
{
    RellenarSeccion(Secciones.front());
}

// Uses the same key for both ends of the range, which leaves only equal rows. With document 15,
// article A and route R, three keys and "Interna" give (15, A, R, Interna), while one key gives
// just (15). TemporalRutaAux must be on the route being printed, and the table's key must begin
// with these fields in this order.
void TfPRQRLDR2::RestringirARuta(TQVNTable &Tabla, int Claves, const QString &TipoOperacion)
{
    QVariantList clave;
    for (const char *campo : {"NumeroDocumento", "CodigoArticulo", "CodigoRuta"})
        if (clave.size() < Claves)
            clave << TemporalRutaAux->FieldByName(QLatin1String(campo))->Value();
    if (!TipoOperacion.isEmpty())
        clave << TipoOperacion;
    try {
        Tabla.SetRange(clave, clave);
        Tabla.First();
    } catch (const std::exception &) {
        // The band then prints what the table holds.
    }
}

void TfPRQRLDR2::DisponerSeccion(TSeccion &Seccion)
{
    // The labels of the previous run are deleted first; otherwise a second run of the same preview
    // would print its columns over the old ones.
    for (std::vector<TQRLabel *> *etiquetas : {&Seccion.LBTitulos, &Seccion.LBDatos}) {
        for (TQRLabel *etiqueta : *etiquetas)
            delete etiqueta;
        etiquetas->clear();
    }
    // Fields and value labels are later matched by position in RellenarSeccion, so the columns
    // must keep the order of this list.
    Seccion.Campos = CamposSeccion(Seccion.Instrucciones).mid(0, MaxCampos);
    TQVNTable *tabla = Seccion.Tabla;
    // The width of a column comes from the field's display width; a name the table does not have
    // reports 0 here and is warned about when the row is filled in.
    const QList<TColumnaHoja> columnas = DisponerColumnas(Seccion.Campos, [tabla](const QString &Campo) {
        const TField *campo = tabla->FindField(Campo);
        return campo ? campo->DisplayWidth() : 0;
    });
    const QColor texto = QGuiApplication::palette().color(QPalette::WindowText);
    // Titles in the page header and the group footer are framed, with dark text on white; those of
    // the sub-details are white on the text colour.
    const bool enmarcados = Seccion.Titulos == PageHeader || Seccion.Titulos == BandaPieGrupoRutaAux;
    // Only the page header needs the offset, which places the column titles below the top of the
    // band; the other bands hold nothing above them here.
    const double arriba = Seccion.Titulos == PageHeader ? 79 : 0;
    TQRBuilder B(*QuickReport, this);
    for (const TColumnaHoja &columna : columnas) {
        // The label is 2 narrower than its column, leaving a gap before the next: a width of 50
        // gives 48, and a width of 1 gives 0 instead of a negative size.
        const QRectF sitio(columna.Izquierda, 0, std::max(0, columna.Ancho - 2), 15);
        // Named, the header's titles go down with the other labels under the first page's restrictions.
        const QString numero = QString::number(Seccion.LBTitulos.size());
        TQRLabel *titulo = B.Label(Seccion.Titulos, Seccion.Etiquetas + u'1' + u'_' + numero,
                                   sitio.translated(0, arriba), columna.Titulo);
        titulo->SetFont(FuenteListado(8, true, enmarcados ? texto : QColor(Qt::white)));
        titulo->SetColor(enmarcados ? QColor(Qt::white) : texto);
        titulo->SetFrame(enmarcados);
        TQRLabel *dato = B.Label(Seccion.Datos, Seccion.Etiquetas + u'2' + u'_' + numero, sitio, {});
        dato->SetFont(FuenteListado(8, false, texto));
        dato->SetColor(Qt::white);
        Seccion.LBTitulos.push_back(titulo);
        Seccion.LBDatos.push_back(dato);
    }
}

// Assumes that DisponerSeccion has run, since it goes through the labels made there. A field the
// table lacks leaves its label blank and warns again for every row printed, but the remaining
// columns are still filled.
void TfPRQRLDR2::RellenarSeccion(TSeccion &Seccion)
{
    for (size_t i = 0; i < Seccion.LBDatos.size(); ++i) {
        const QString &nombre = Seccion.Campos[int(i)];
        if (const TField *campo = Seccion.Tabla->FindField(nombre))
            Seccion.LBDatos[i]->SetCaption(campo->AsString());
        else
            MensajeAviso(QStringLiteral("¡El campo ") + nombre + QStringLiteral(" no está disponible en el listado!"));
    }
}

} // namespace qvn
