/*
 * Sets up a ranged query of delivery-note lines on top of TFormConsultaVentas, one row per note
 * and line. The constructor describes the query to CrearConsulta and then adds what the descriptor
 * does not cover: the note type box, the article search and the button of the extended
 * description. Sentencia builds the statement and stores the rate direction and the price
 * decimals, which CompletarFila then uses on the rows, so it has to come first. Changing the note
 * type or the currency goes back through AplicarRango.
 */
#include "Factdalb.h"

#include "Factcalb.h"
#include "LineaAlbaran.h"

#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/lists/Genevmem.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/modulo/ValorAlCambio.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

Decimal Valor(TDataSet &Fila, const QString &Campo)
{
    // A null or unconvertible field counts as zero, so callers can calculate and draw without
    // testing for it.
    return Decimal::FromVariant(Fila.FieldByName(Campo)->Value()).value_or(Decimal());
}

} // namespace

const TMetaClass &TfFACTDALB::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTDALB"), &TFormConsultaVentas::StaticMetaClass())
            .Method(QStringLiteral("TipoAlbaranesChange"), &TfFACTDALB::TipoAlbaranesChange)
            .Method(QStringLiteral("EditDesdeArticuloExit"), &TfFACTDALB::EditDesdeArticuloExit)
            .Method(QStringLiteral("DBGrid1EditButtonClick"), &TfFACTDALB::DBGrid1EditButtonClick);
    return meta;
}

TfFACTDALB::TfFACTDALB(TComponent *AOwner) : TFormConsultaVentas(AOwner, QStringLiteral("fFACTDALB"))
{
    // The key is note plus line, because a note gives several rows, and each order ends in that
    // pair to keep the lines of a note in sequence. Article codes are text, so their range runs
    // from an empty string to a run of z instead of from 0 to a row of nines.
    CrearConsulta(
        {.Titulo = "Consulta de Detalle de Albaranes",
         .Fecha = "Albarán",
         .Numero = "Albarán",
         .NombreNumero = "Albaran",
         .CampoClave = "NumeroAlbaran;Linea",
         .OtrosRangos = {{"Articulo", "Desde Artículo", &EditDesdeArticulo, &EditHastaArticulo, 30, "", "zzzzzzzzzz",
                          85}},
         .Ordenes = {{"PorFechaAlbaran", "Por Fecha Albarán", "Fecha;NumeroAlbaran;Linea"},
                     {"PorCliente", "Por Cliente", "CodigoCliente;Fecha;NumeroAlbaran;Linea"},
                     {"PorNumeroAlbaran", "Por Nº Albarán", "NumeroAlbaran;Linea"},
                     {"PorArticulo", "Por Artículo", "CodigoArticulo;NumeroAlbaran;Linea"}},
         .Situaciones = {{{"Pendientes", "Pendientes", true}, {"Facturados", "Facturados", false}}},
         .Totales = {{"Cantidad", "Total Cantidad"}, {"Precio", "Total Precio"}, {"Importe", "Total Importe"}},
         .Pie = {{"Nombre", "Nombre Cliente", 120},
                 {"CodigoAlmacenSalida", "AS", 30},
                 {"NombreAlmacenSalida", "Almacén Salida", 90},
                 {"SuPedido", "Su Pedido", 80}},
         .Columnas = "Nº Albarán,NumeroAlbaran,70\nFecha,Fecha,75\nArtículo,CodigoArticulo,100\nVersión,Version,55\n"
                     "N.Lote/Serie,NumeroLote,90\nDescripción,Descripcion,200\n...,DescripcionAmpliada,25\n"
                     "Cantidad,Cantidad,80\nCantidad (2),Cantidad2,80\nPrecio,Precio,70\n%Dto1,Dto1,45\n"
                     "%Dto2,Dto2,45\n%Dto3,Dto3,45\nImporte,Importe,80\n%IVA,PorcentajeIVA,40\n"
                     "%Rgo,PorcentajeRgo,40\nN.Bultos,NumeroBultos,55\nTipo Comisión,TipoComision,90\n"
                     "Comisión,Comision,60\nNº Registro,NumeroRegistro,70\nLin.Reg,LineaRegistro,50\n"
                     "N.Mov.Salida,NumeroMovimiento,80\nN.Mov.Entrada,NumeroMovimientoEntrada,85\n"
                     "Nº Factura,NumeroFactura,70\nAS,CodigoAlmacenSalida,30\nLínea,Linea,40\n"
                     "Cliente,CodigoCliente,55\nNombre,Nombre,180\nMon,AbreviaturaMoneda,35",
         .Listado = "C.D.Albaranes",
         .TituloListado = "Consulta de Detalle de Albaranes",
         .Acceso = "pbAccederA_IntroduccionAlbaranes",
         .TituloAcceso = "A&lbarán",
         .AyudaAcceso = "Acceso a la Introducción de Albaranes",
         .NombreFecha = "FAlbaran",
         .PerfilGrupos = "Articulo,Cliente"},
        QStringLiteral("Albaran"));
    // Comes after CrearConsulta, as it needs the range panel and the first free height below the
    // boxes already placed there.
    TipoAlbaranes =
        AgregarTipoAlbaranes(*this, PanelRango, YLibre(), [this](TComponent *S) { TipoAlbaranesChange(S); });
    EditDesdeArticulo->SetOnExit([this](TComponent *S) { EditDesdeArticuloExit(S); });
    // Both boxes share one search; BuscarArticulo tells from Sender which of them to fill.
    for (TEdit *e : {EditDesdeArticulo, EditHastaArticulo})
        e->SetOnDblClick([this](TComponent *S) { BuscarArticulo(S); });
    // The column is looked for by field name, so the order of the column list can change freely.
    // The ellipsis style is what gives its cells the button that the handler set below answers.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        if (TColumn *c = DBGrid1->Columns().Items(i); c->FieldName() == u"DescripcionAmpliada")
            c->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    DBGrid1->SetOnEditButtonClick([this](TComponent *S) { DBGrid1EditButtonClick(S); });
}

void TfFACTDALB::OcultarColumnas()
{
    // Works one way: a true condition hides the column, a false one does nothing, so a column
    // hidden earlier is not brought back.
    const auto ocultar = [this](const char *Campo, bool Oculto) {
        if (Oculto)
            OcultarColumnaGrid(QLatin1String(Campo), DBGrid1);
    };
    // Without the warehouse module these features count as switched off and their columns are
    // hidden.
    ocultar("CodigoAlmacenSalida", !(MDAlmacen && MDAlmacen->ControlAlmacenes()));
    ocultar("Version", !(MDAlmacen && MDAlmacen->ControlVersion()));
    ocultar("NumeroLote", !(MDAlmacen && MDAlmacen->ControlNumeroLote()));
    const QString dtos =
        ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("NumeroDtosLineaVenta")) : QString();
    // A missing or blank parameter means three discounts. With "2" just Dto3 is hidden, since 2 <
    // 3 but not 2 < 2; with "0" all three go. Text that is not a number also converts to 0.
    const int numeroDtos = dtos.trimmed().isEmpty() ? 3 : dtos.toInt();
    ocultar("Dto3", numeroDtos < 3);
    ocultar("Dto2", numeroDtos < 2);
    ocultar("Dto1", numeroDtos <= 0);
    ocultar("Cantidad2",
            !(ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("CantidadUdAltVenta")) == u"SI"));
}

void TfFACTDALB::TipoAlbaranesChange(TComponent *)
{
    // The note type is an argument of the statement, so a change needs a new query.
    AplicarRango();
}

void TfFACTDALB::ValoracionClick(TComponent *)
{
    // CompletarFila has replaced price and amount in the loaded rows, so the note's own figures
    // can only come from reading them again.
    AplicarRango();
}

void TfFACTDALB::EditDesdeArticuloExit(TComponent *)
{
    // An empty lower box means no lower limit and leaves the upper one alone. Any other text is
    // copied to the upper box, replacing what was there, which narrows the query to that article.
    if (!EditDesdeArticulo->Text().isEmpty())
        EditHastaArticulo->SetText(EditDesdeArticulo->Text());
}

void TfFACTDALB::BuscarArticulo(TComponent *Sender)
{
    QVariantList valores;
    // The conditions run in order: a Sender that is not an edit ends it before any search opens,
    // and a search without a result leaves the box as it was. The first returned value is taken as
    // the article code. Filled in the lower box, it reaches the upper one when the focus leaves.
    if (auto *edit = dynamic_cast<TEdit *>(Sender);
        edit && BuscarDatoFiltrado(QStringLiteral("ARTICULO"), 0, {}, valores) && !valores.isEmpty())
        edit->SetText(valores.first().toString());
}

QString TfFACTDALB::EnlaceGruposAnalisis() const
{
    // L and A are aliases of the statement built in Sentencia and have to match it. The two links
    // serve the two group kinds named in PerfilGrupos.
    return QStringLiteral("ARTICULO=L.CodigoArticulo,CLIENTE=A.CodigoCliente");
}

TSentenciaConsulta TfFACTDALB::Sentencia(const TRangosConsultaVentas &Rangos)
{
    // This value and the next are read once per query, so all rows are converted and rounded
    // alike. Without the data module the rates are not inverted and prices get 2 decimals.
    cambioInvertido_ = ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("TipoCambioInvertido")) == u"SI";
    decimalesPrecio_ = ModuloDatos ? ModuloDatos->DecimalesPrecio() : 2;
    return SentenciaConsultaDetalleAlbaranes(Rangos, EditDesdeArticulo->Text(), EditHastaArticulo->Text(),
                                             ValoracionEnMonedaBase->Checked(), TipoAlbaranes->Text(),
                                             MDAlmacen && MDAlmacen->ControlAlmacenes());
}

QStringList TfFACTDALB::CamposCompletados() const
{
    if (!ValoracionEnMonedaBase->Checked())
        return {};
    // These have to be the fields that CompletarFila rewrites. Quantities are absent because they
    // do not depend on the currency.
    return {QStringLiteral("Precio"), QStringLiteral("Importe")};
}

// In base currency the price and amount at the note's rate, in the direction the rates are kept.
void TfFACTDALB::CompletarFila(TDataSet &Fila)
{
    const Decimal cambio = Valor(Fila, QStringLiteral("Cambio"));
    // Price and amount are converted separately, each to its own number of decimals, so a
    // converted amount can differ slightly from quantity times converted price. Both pairs need
    // the same type for the braced list to compile, which requires DecimalesMonedaBase to be an
    // int like decimalesPrecio_.
    for (const auto &[campo, decimales] : {std::pair{QStringLiteral("Precio"), decimalesPrecio_},
                                           std::pair{QStringLiteral("Importe"), SesionAplicacion.DecimalesMonedaBase}})
        Fila.FieldByName(campo)->SetValue(
            ValorAlCambio(Valor(Fila, campo), cambio, cambioInvertido_, decimales).ToVariant());
}

bool TfFACTDALB::Acepta(TDataSet &Fila) const
{
    // A null number reads as 0 and makes the line pending.
    const bool facturada = Fila.FieldByName(QStringLiteral("NumeroFactura"))->AsInteger() > 0;
    return Situacion(facturada ? QStringLiteral("Facturados") : QStringLiteral("Pendientes"))->Checked();
}

QColor TfFACTDALB::ColorFila(TDataSet &Fila) const
{
    return Fila.FieldByName(QStringLiteral("NumeroFactura"))->AsInteger() != 0 ? QColor(Qt::red) : QColor();
}

QColor TfFACTDALB::FondoFila(TDataSet &Fila) const
{
    // Generated lines are known by their number alone: from PrimeraLineaGenerada upwards they get
    // the green background. Other rows return an invalid colour, which asks for none.
    return Fila.FieldByName(QStringLiteral("Linea"))->AsInteger() >= TReglasAlbaran::PrimeraLineaGenerada
               ? QColor(0xC0, 0xDC, 0xC0)
               : QColor();
}

// Quantities with the article's sale unit, the second one only where the article has an alternative unit.
void TfFACTDALB::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       TGridDrawState State)
{
    // The inherited and the standard drawing go first, because the quantity text is painted over
    // their result; in the other order they would cover it.
    TFormConsultaVentas::DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
    const TField *campo = Column ? Column->Field() : nullptr;
    // A grid can be painted while its dataset is closed or empty, when there is no row to read an
    // article from.
    if (!campo || !MDAlmacen || !ClientDataSet1->Active() || ClientDataSet1->IsEmpty())
        return;
    // The article and the quantities are read from the current record, so this relies on the grid
    // placing the dataset on the row it is drawing.
    const QString articulo = ClientDataSet1->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    QString texto;
    if (campo->FieldName() == u"Cantidad")
        texto = MDAlmacen->TextoCantidad(articulo, Valor(*ClientDataSet1, QStringLiteral("Cantidad")),
                                         QStringLiteral("Venta"));
    else if (campo->FieldName() == u"Cantidad2" && MDAlmacen->TieneUnidadAlternativa(articulo, QStringLiteral("Venta")))
        texto = MDAlmacen->TextoCantidad(articulo, Valor(*ClientDataSet1, QStringLiteral("Cantidad2")),
                                         QStringLiteral("Medida"));
    else
        return;
    TCanvas &lienzo = DBGrid1->Canvas();
    // Aligned to the right with a margin of 2 pixels: with the right edge at 199 and a text 50
    // wide, drawing starts at 147.
    lienzo.TextRect(Rect, Rect.right() - lienzo.TextWidth(texto) - 2, Rect.top() + 2, texto);
}

// The extended description is shown, not edited: the rows are a copy of the notes.
void TfFACTDALB::DBGrid1EditButtonClick(TComponent *)
{
    if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty())
        return;
    // The viewer gets the dataset itself and the field's name, so it shows the current row.
    VisorCampoTexto(ClientDataSet1,
                    QStringLiteral("Artículo ") +
                        ClientDataSet1->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() +
                        QStringLiteral(" - Descripción Ampliada"),
                    QStringLiteral("DescripcionAmpliada"));
}

void TfFACTDALB::AccederA(TDataSet &Fila)
{
    // Only the note number is passed, not the line, so the access leads to the note as a whole.
    AccederADocumentoConsulta(QStringLiteral("Introducción de Albaranes"), QStringLiteral("fFACTALBA"), {},
                              QStringLiteral("NumeroAlbaran"),
                              Fila.FieldByName(QStringLiteral("NumeroAlbaran"))->Value());
}

} // namespace qvn
