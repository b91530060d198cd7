/*
 * Builds the query form for supplier offer lines on top of TFormConsultaVentas. The constructor
 * describes ranges, orders, states, totals and columns; ValidacionRangoOK checks what was typed,
 * and Sentencia turns it into SQL text plus named values. Lines whose article is a production
 * order reference pass the SQL article range untested, because their real article is found later:
 * CompletarFila writes it into CodigoArticulo2 and Acepta then applies the range to that field.
 * The field names in the description, the SELECT list and these methods must stay in step.
 */
#include "Oprodofe.h"

#include "MDOfProveedor.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <platform/base/MetaClass.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

// Each state box and the line state it shows.
const std::pair<const char *, const QString *> EstadosConsultaOfProveedor[] = {
    {"Ofertadas", &EstadoOfProveedor::Ofertada},
    {"Aceptadas", &EstadoOfProveedor::Aceptada},
    {"Denegadas", &EstadoOfProveedor::Denegada},
};

} // namespace

const TMetaClass &TfOPRODOFE::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfOPRODOFE"), &TFormConsultaVentas::StaticMetaClass());
    return meta;
}

// CrearConsulta receives the addresses of the edit pointers and fills them, so the exit handlers
// have to be attached after it.
TfOPRODOFE::TfOPRODOFE(TComponent *AOwner) : TFormConsultaVentas(AOwner, QStringLiteral("fOPRODOFE"))
{
    // The names under Situaciones are the ones EstadosConsultaOfProveedor passes to Situacion(),
    // so a rename must be made in both places. Fields named in Ordenes, Totales and Columnas come
    // from the SELECT list in Sentencia. The key joins offer and line because line numbers repeat
    // from one offer to the next.
    CrearConsulta(
        {.Titulo = "Consulta de Detalle de Ofertas de Proveedor",
         .Fecha = "Oferta",
         .Numero = "Oferta",
         .NombreNumero = nullptr,
         .CampoClave = "NumeroOferta;Linea",
         .OtrosRangos = {{"Articulo", "Desde Artículo", &EditDesdeArticulo, &EditHastaArticulo, 30, "",
                          "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 150},
                         {"FValidez", "Desde F.Validez", &EditDesdeFValidez, &EditHastaFValidez, 10, "", "", 80},
                         {"NuestraReferencia", "Desde N.Referencia", &EditDesdeNuestraReferencia,
                          &EditHastaNuestraReferencia, 20, "", "zzzzzzzzzzzzzzzzzzzz", 120}},
         .Ordenes = {{"PorProveedor", "Por Proveedor", "CodigoProveedor;FechaOferta;NumeroOferta;Linea"},
                     {"PorNuestraReferencia", "Por N.Referencia", "NuestraReferencia;FechaOferta"},
                     {"PorFechaOferta", "Por Fecha Oferta", "FechaOferta;NumeroOferta;Linea"},
                     {"PorArticulo", "Por Artículo", "CodigoArticulo;NumeroOferta;Linea"},
                     {"PorFechaValidez", "Por Fecha Validez", "FechaValidez;NumeroOferta;Linea"}},
         .Situaciones = {{{"Ofertadas", "Ofertadas", true},
                          {"Aceptadas", "Aceptadas", false},
                          {"Denegadas", "Denegadas", false}}},
         .Totales = {{"Cantidad", "Cant.Ofertada", 1},
                     {"Importe", "Imp.Ofertado"},
                     {"CantidadAceptada", "Cant.Aceptada", 1},
                     {"ImporteAceptado", "Imp.Aceptado"}},
         .Pie = {},
         .Columnas = "Nuestra Referencia,NuestraReferencia,110\nN. Oferta,NumeroOferta,60\nRevisión,Revision,50\n"
                     "Fecha Oferta,FechaOferta,75\nFecha Validez,FechaValidez,75\nArtículo,CodigoArticulo2,100\n"
                     "Estado,Estado,70\nC. Ofertada,Cantidad,70\nI. Ofertado,Importe,80\nC. Aceptada,"
                     "CantidadAceptada,70\nI. Aceptado,ImporteAceptado,80\nDescripción,Descripcion,180\nNombre "
                     "Proveedor,NombreProveedor,160",
         .Listado = "O.Proveedor",
         .TituloListado = "Consulta de Ofertas",
         .Acceso = "pbAccederA_Introduccion",
         .TituloAcceso = "&Oferta",
         .AyudaAcceso = "Acceso a la Introducción de Ofertas a Proveedor",
         .NombreFecha = "FOferta",
         .TituloSituaciones = "Estado",
         .PerfilGrupos = "Articulo,Proveedor",
         .Tercero = "Proveedor",
         .TablaTercero = "PROVEEDR"},
        QStringLiteral("LOferta"));
    // Leaving the lower end copies it to the upper end, so typing one code asks for that article
    // alone. A wider upper end has to be typed afterwards, since another exit from the lower box
    // overwrites it. An empty lower end changes nothing.
    EditDesdeArticulo->SetOnExit([this](TComponent *) {
        if (!EditDesdeArticulo->Text().isEmpty())
            EditHastaArticulo->SetText(EditDesdeArticulo->Text());
    });
    EditDesdeNuestraReferencia->SetOnExit([this](TComponent *) {
        if (!EditDesdeNuestraReferencia->Text().isEmpty())
            EditHastaNuestraReferencia->SetText(EditDesdeNuestraReferencia->Text());
    });
}

// Checks the typed ranges before they are used. The first four checks stop at the first bad value,
// while the validity dates and the states are tested in any case, so one attempt can report
// several problems.
bool TfOPRODOFE::ValidacionRangoOK()
{
    // The range structure is shared with the sales queries: its Cliente fields hold supplier codes
    // here.
    const TRangosConsultaVentas r = RangosTecleados();
    bool valido = EsFechaValida(r.DesdeFecha, QStringLiteral("Desde Fecha Oferta")) &&
                  EsFechaValida(r.HastaFecha, QStringLiteral("Hasta Fecha Oferta")) &&
                  EsEnteroValido(r.DesdeCliente, QStringLiteral("Desde Proveedor")) &&
                  EsEnteroValido(r.HastaCliente, QStringLiteral("Hasta Proveedor"));
    // An empty validity date is a legal choice with its own meaning in Sentencia, so just a typed
    // one is checked.
    if (!EditDesdeFValidez->Text().trimmed().isEmpty() &&
        !EsFechaValida(EditDesdeFValidez->Text(), QStringLiteral("Desde Fecha Validez")))
        valido = false;
    if (!EditHastaFValidez->Text().trimmed().isEmpty() &&
        !EsFechaValida(EditHastaFValidez->Text(), QStringLiteral("Hasta Fecha Validez")))
        valido = false;
    // With no state ticked, Sentencia would build "IN ()", which is not valid SQL.
    if (std::none_of(std::begin(EstadosConsultaOfProveedor), std::end(EstadosConsultaOfProveedor),
                     [this](const auto &e) { return Situacion(QString::fromLatin1(e.first))->Checked(); })) {
        MensajeAviso(QStringLiteral("¡Debe seleccionar al menos un Estado!"));
        valido = false;
    }
    return valido;
}

// Ties each group table to a column of the query. The aliases L and O are those of the FROM clause
// in Sentencia and must change with it.
QString TfOPRODOFE::EnlaceGruposAnalisis() const
{
    return QStringLiteral("ARTICULO=L.CodigoArticulo,PROVEEDR=O.CodigoProveedor");
}

// Builds the statement in pieces, adding to Valores a value for each named placeholder the text
// contains. A condition that is left out must leave its value out too, so the optional parts are
// tested twice, once for the text and once for the values.
TSentenciaConsulta TfOPRODOFE::Sentencia(const TRangosConsultaVentas &Rangos)
{
    const auto fecha = [](const QString &Texto) { return TextoAFechaHora(Texto).ToQDateTime(); };
    TSentenciaConsulta s;
    // Without a validity range only the offers without a validity date; an
    // open end also takes them.
    const bool desdeValidez = !EditDesdeFValidez->Text().trimmed().isEmpty();
    const bool hastaValidez = !EditHastaFValidez->Text().trimmed().isEmpty();
    // With both ends typed, a line needs a validity date between them. With just "until 31/12",
    // offers valid up to that day and offers without a date are both read.
    const QString validez =
        desdeValidez && hastaValidez
            ? QStringLiteral("(O.FechaValidez >= :DesdeFValidez AND O.FechaValidez <= :HastaFValidez)")
        : hastaValidez ? QStringLiteral("(O.FechaValidez <= :HastaFValidez OR O.FechaValidez IS NULL)")
        : desdeValidez ? QStringLiteral("(O.FechaValidez >= :DesdeFValidez OR O.FechaValidez IS NULL)")
                       : QStringLiteral("O.FechaValidez IS NULL");
    // Placeholders are numbered by how many are already in the list, not by the box's position.
    // With Ofertadas and Denegadas ticked the list is :Estado0, :Estado1.
    QStringList estados;
    for (const auto &[caja, estado] : EstadosConsultaOfProveedor)
        if (Situacion(QString::fromLatin1(caja))->Checked())
            estados << QStringLiteral(":Estado") + QString::number(estados.size());
    // CodigoArticulo2 starts as a copy of the article code, which CompletarFila can replace while
    // CodigoArticulo keeps the stored reference. The accepted quantity sums the order lines that
    // point back to this offer line and is NULL when there are none. Its amount multiplies that
    // sum by price and rate: 4 ordered at 10 with a rate of 1.5 give 60. The group joins must stay
    // between FROM and WHERE.
    s.Texto =
        QStringLiteral("SELECT L.NumeroOferta, L.Linea, L.CodigoArticulo, L.Descripcion, L.DescripcionAmpliada, "
                       "L.Cantidad, L.Precio, L.Dto1, L.Dto2, L.Dto3, L.Importe, L.PorcentajeIVA, L.PorcentajeRgo, "
                       "L.FechaEntrega, L.Estado, L.Version, L.UnidadMedida, L.NumeroSolicitud, L.LineaSolicitud, "
                       "L.FechaOferta, O.NuestraReferencia, O.CodigoProveedor, O.FechaValidez, O.Revision, "
                       "CAST(L.CodigoArticulo AS VARCHAR(30)) AS CodigoArticulo2, (SELECT SUM(P.Cantidad) FROM "
                       "LPEDIDOC P WHERE P.NumeroOferta = O.NumeroOferta AND P.LineaOferta = L.Linea) AS "
                       "CantidadAceptada, (SELECT SUM(P.Cantidad) FROM LPEDIDOC P WHERE P.NumeroOferta = "
                       "O.NumeroOferta AND P.LineaOferta = L.Linea) * L.Precio * O.Cambio AS ImporteAceptado, "
                       "(SELECT V.Nombre FROM PROVEEDR V WHERE V.Codigo = O.CodigoProveedor) AS NombreProveedor "
                       "FROM (OFERTAP O JOIN LOFERTAP L ON O.NumeroOferta = L.NumeroOferta)") +
        Rangos.JoinGruposAnalisis +
        QStringLiteral(" WHERE (L.CodigoArticulo LIKE 'OF:%' OR (L.CodigoArticulo >= :DesdeArticulo AND "
                       "L.CodigoArticulo <= :HastaArticulo)) AND O.CodigoProveedor >= :DesdeProveedor AND "
                       "O.CodigoProveedor <= :HastaProveedor AND O.NuestraReferencia >= :DesdeReferencia AND "
                       "O.NuestraReferencia <= :HastaReferencia AND L.FechaOferta >= :DesdeFecha AND L.FechaOferta "
                       "<= :HastaFecha AND ") +
        validez;
    // The group condition may be empty, so its AND is added just when there is something to join.
    if (!Rangos.WhereGruposAnalisis.isEmpty())
        s.Texto += QStringLiteral(" AND ") + Rangos.WhereGruposAnalisis;
    s.Texto += QStringLiteral(" AND L.Estado IN (") + estados.join(QStringLiteral(", ")) + u')';
    // Names go without the colon here. Supplier codes are bound as numbers and dates as date
    // values, not as the typed text.
    s.Valores = {{QStringLiteral("DesdeArticulo"), EditDesdeArticulo->Text()},
                 {QStringLiteral("HastaArticulo"), EditHastaArticulo->Text()},
                 {QStringLiteral("DesdeProveedor"), Rangos.DesdeCliente.trimmed().toLongLong()},
                 {QStringLiteral("HastaProveedor"), Rangos.HastaCliente.trimmed().toLongLong()},
                 {QStringLiteral("DesdeReferencia"), EditDesdeNuestraReferencia->Text()},
                 {QStringLiteral("HastaReferencia"), EditHastaNuestraReferencia->Text()},
                 {QStringLiteral("DesdeFecha"), fecha(Rangos.DesdeFecha)},
                 {QStringLiteral("HastaFecha"), fecha(Rangos.HastaFecha)}};
    if (desdeValidez)
        s.Valores.append({QStringLiteral("DesdeFValidez"), fecha(EditDesdeFValidez->Text())});
    if (hastaValidez)
        s.Valores.append({QStringLiteral("HastaFValidez"), fecha(EditHastaFValidez->Text())});
    // Walks the boxes in the same order as the loop that wrote the placeholders, so each number
    // meets its own state: in the example above, Estado1 gets Denegada.
    int n = 0;
    for (const auto &[caja, estado] : EstadosConsultaOfProveedor)
        if (Situacion(QString::fromLatin1(caja))->Checked())
            s.Valores.append({QStringLiteral("Estado") + QString::number(n++), *estado});
    return s;
}

// Names the field that CompletarFila fills, which has to be a column of the statement.
QStringList TfOPRODOFE::CamposCompletados() const
{
    return {QStringLiteral("CodigoArticulo2")};
}

void TfOPRODOFE::CompletarFila(TDataSet &Fila)
{
    // A production order operation stands for the component it needs.
    const QString codigo = Fila.FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    // The reference carries an order number under "OF" and a sequence under "SEC"; together they
    // find the operation in OORDEN. Ordinary articles keep the copy made by the SELECT.
    if (EsReferenciaOF(codigo))
        Fila.FieldByName(QStringLiteral("CodigoArticulo2"))
            ->SetAsString(bd::Valor(QStringLiteral("SELECT CodigoComponente FROM OORDEN WHERE NumeroOrden = ? AND "
                                                   "NumeroSecuencia = ?"),
                                    {ParteReferenciaDocumento(QStringLiteral("OF"), codigo).toInt(),
                                     ParteReferenciaDocumento(QStringLiteral("SEC"), codigo).toInt()},
                                    bd::SiHayTabla())
                              .toString());
}

// Applies the article range to the completed code, which is what finally filters the "OF:" lines.
// The comparison is by text and ignores case: with a range from A1 to A3, A10 is accepted and A4
// is not.
bool TfOPRODOFE::Acepta(TDataSet &Fila) const
{
    const QString articulo = Fila.FieldByName(QStringLiteral("CodigoArticulo2"))->AsString().toUpper();
    return articulo >= EditDesdeArticulo->Text().toUpper() && articulo <= EditHastaArticulo->Text().toUpper();
}

// Accepted lines are red and denied ones grey; other states return an invalid QColor, meaning no
// colour of their own. The state is trimmed so that padding in the field does not spoil the
// comparison.
QColor TfOPRODOFE::ColorFila(TDataSet &Fila) const
{
    const QString estado = Fila.FieldByName(QStringLiteral("Estado"))->AsString().trimmed();
    return estado == EstadoOfProveedor::Aceptada   ? QColor(0xFF, 0x00, 0x00)
           : estado == EstadoOfProveedor::Denegada ? QColor(0x80, 0x80, 0x80)
                                                   : QColor();
}

// Passes just the offer number, so the entry form is opened by offer and not by line.
void TfOPRODOFE::AccederA(TDataSet &Fila)
{
    AccederADocumentoConsulta(QStringLiteral("Introducción de Ofertas de Proveedor"), QStringLiteral("fOPROOFER"), {},
                              QStringLiteral("NumeroOferta"),
                              Fila.FieldByName(QStringLiteral("NumeroOferta"))->Value());
}

} // namespace qvn
