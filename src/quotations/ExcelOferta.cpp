/*
 * Turns one quotation into three texts: styles, cells and sheet options. DocumentoExcelOferta
 * reads the rows from the database and feeds them to a THojaExcelOferta from top to bottom,
 * heading first, then each line with its route's blocks, then the totals. The sheet only appends
 * cells, at the row held in Fila, so the calls must follow the printed order and each block must
 * leave Fila where the next one expects it. Cells name their style by its position in the list
 * that Estilos builds, and Opciones merges rows that the heading fills, so those parts must change
 * together.
 */
#include "ExcelOferta.h"

#include "CosteRutaAuxiliar.h"
#include "RutasAuxiliares.h"
#include "TotalesOferta.h"

#include <platform/rtl/Formatting.h>
#include <sales/SentenciasVentas.h>

#include <QDateTime>

namespace qvn {

namespace {

// A value with no decimal reading counts as zero, so callers need no check of their own.
Decimal Numero(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// Amounts go into the cells as text, grouped by thousands and already cut to two decimals, so a
// unit time of 0.004 shows as zero.
QString TextoNumero(const Decimal &Valor)
{
    return FormatFloat(QStringLiteral("#,##0.00"), Valor);
}

QString TextoNumero(const QVariant &Valor)
{
    return TextoNumero(Numero(Valor));
}

// Dates and date-times are used directly. Anything else is read from its first ten characters, so
// "2025-03-05 00:00:00" becomes 5 March 2025. An empty or unreadable value gives an empty text.
QString TextoFecha(const QVariant &Valor)
{
    const QDate fecha = Valor.typeId() == QMetaType::QDateTime || Valor.typeId() == QMetaType::QDate
                            ? Valor.toDate()
                            : QDate::fromString(Valor.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return fecha.isValid() ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), TDateTime::FromQDate(fecha)) : QString();
}

// The notation's text of a value: "\" and the double quote escaped.
QString Escapado(QString Valor)
{
    // Backslashes must be doubled first. In the other order the backslash put before each quote
    // would be doubled too, and the quote would end the value early.
    return Valor.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
}

// An element of a style list: its properties, four blanks apart.
QString Elemento(const QStringList &Propiedades)
{
    return QStringLiteral("  { ") + Propiedades.join(QStringLiteral(",    ")) + QStringLiteral("  }");
}

QString Lista(const QStringList &Elementos)
{
    return Elementos.join(QLatin1Char(','));
}

} // namespace

// With a set-up of 10, a run time of 2, a quantity of 25 and lots of 10, 25 / 10 truncates to 2
// lots and the result is 2 + 10 × 2 / 25 = 2.8. The test for a zero quantity comes first because
// the quantity is the last divisor.
Decimal TiempoUnidadOperacion(const Decimal &TiempoPreparacion, const Decimal &TiempoEjecucion, const Decimal &Cantidad,
                              const Decimal &CantidadLote)
{
    if (Cantidad.IsZero())
        return TiempoEjecucion + TiempoPreparacion;
    const Decimal lotes = CantidadLote.IsZero() ? Decimal(1) : Cantidad.Divided(CantidadLote, 0, Rounding::TowardZero);
    return TiempoEjecucion + (TiempoPreparacion * lotes).Divided(Cantidad, 10);
}

// Adds a cell on the current row without moving Fila. Estilo is the position, counted from 0, in
// the cell formats of Estilos, which has entries 0 to 22.
void THojaExcelOferta::Celda(char Columna, const QString &Valor, int Estilo)
{
    celdas_.append(QStringLiteral("{ Id: \"%1%2\",  Valor: \"%3\",  Estilo: %4 }")
                       .arg(QLatin1Char(Columna))
                       .arg(Fila)
                       .arg(Escapado(Valor))
                       .arg(Estilo));
}

// Fills rows 1 to 5 with the letterhead, 7 to 11 with the quotation and customer data and 13 with
// the column titles, leaving 6 and 12 empty. It sets Fila itself, so it has to run before any line
// is written.
void THojaExcelOferta::CeldasCabeceraExcel(const QVariantMap &Empresa, const QVariantMap &Oferta)
{
    const auto empresa = [&Empresa](const char *Campo) { return Empresa.value(QLatin1String(Campo)).toString(); };
    const auto oferta = [&Oferta](const char *Campo) { return Oferta.value(QLatin1String(Campo)).toString(); };
    const QString membrete[] = {
        empresa("RazonSocial"), QStringLiteral("CIF. ") + empresa("CIF"), empresa("Direccion"),
        empresa("CodigoPostal") + u' ' + empresa("Poblacion") + QStringLiteral(" (") + empresa("Provincia") + u')',
        QStringLiteral("Tfno. ") + empresa("Telefono") + QStringLiteral(" Fax. ") + empresa("FAX")};
    // Fila is the loop counter because Celda takes the row from it; the array index is therefore
    // one less.
    for (Fila = 1; Fila <= 5; ++Fila)
        Celda('A', membrete[Fila - 1], 20);

    // The country is added in brackets after the province only when there is one, which avoids an
    // empty pair of brackets.
    const QString pais = oferta("Pais");
    const QString datos[5][3] = {
        {QStringLiteral("Oferta"), oferta("NumeroOferta"), oferta("Nombre")},
        {QStringLiteral("Fecha"), TextoFecha(Oferta.value(QStringLiteral("FechaOferta"))), oferta("RazonSocial")},
        {QStringLiteral("Fecha Validez"), TextoFecha(Oferta.value(QStringLiteral("FechaValidez"))),
         oferta("Direccion")},
        {QStringLiteral("A la Att."), oferta("PersonaContacto"),
         oferta("CodigoPostal") + QStringLiteral(" - ") + oferta("Poblacion")},
        {QStringLiteral("Su Referencia"), oferta("SuReferencia"),
         oferta("Provincia") + (pais.isEmpty() ? QString() : QStringLiteral(" (") + pais + u')')}};
    // Title in A, quotation value in B and customer text in F, which Opciones merges as far as H
    // on these same rows.
    for (Fila = 7; Fila <= 11; ++Fila) {
        Celda('A', datos[Fila - 7][0], 1);
        Celda('B', datos[Fila - 7][1], 2);
        Celda('F', datos[Fila - 7][2], 2);
    }

    Fila = 13;
    const char *titulos[] = {"Código", "Descripción", "Cantidad", "U.M.", "Precio", "% I.V.A.", "Dto.", "Total"};
    for (char c = 'A'; c <= 'H'; ++c)
        Celda(c, QString::fromUtf8(titulos[c - 'A']), 4);
    // Celda does not advance the row, so the step from the titles to the first line is made here.
    Fila = 14;
}

// Columns A to H follow the titles of row 13. Fila stays on this row, so a route block can go
// below it or SiguienteLinea can move on.
void THojaExcelOferta::CeldasLineaExcel(const QVariantMap &Linea)
{
    Celda('A', Linea.value(QStringLiteral("CodigoArticulo")).toString(), 13);
    Celda('B', Linea.value(QStringLiteral("Descripcion")).toString(), 13);
    Celda('C', TextoNumero(Linea.value(QStringLiteral("Cantidad"))), 11);
    Celda('D', Linea.value(QStringLiteral("Unidad")).toString(), 13);
    Celda('E', TextoNumero(Linea.value(QStringLiteral("Precio"))), 11);
    Celda('F', TextoNumero(Linea.value(QStringLiteral("PorcentajeIVA"))), 11);
    Celda('G', TextoNumero(Linea.value(QStringLiteral("Dto1"))), 11);
    Celda('H', TextoNumero(Linea.value(QStringLiteral("Importe"))), 12);
}

// The cells with no text are written as well, because each carries the style that draws the
// table's side borders. Fila does not move.
void THojaExcelOferta::FilaBloque(const QString &Texto, int EstiloTexto, const QString &Importe, int EstiloImporte)
{
    Celda('A', {}, 13);
    Celda('B', Texto, EstiloTexto);
    Celda('C', {}, 11);
    Celda('D', {}, 13);
    for (char c : {'E', 'F', 'G'})
        Celda(c, {}, 11);
    Celda('H', Importe, EstiloImporte);
}

// Expects Fila on the last row written: it steps down to a free row for the title, then again to
// where the first detail row goes.
void THojaExcelOferta::TituloBloque(const char *Titulo, int Estilo)
{
    ++Fila;
    FilaBloque(QString::fromUtf8(Titulo), Estilo, {}, 12);
    ++Fila;
}

// FilaRuta has already moved past the last detail, so the summary takes the free row and Fila
// stays on it. With a line on row 14 and two operations, the title is on 15, the operations on 16
// and 17 and the summary on 18; a materials title would follow on 19.
void THojaExcelOferta::ResumenBloque(const char *Texto, int EstiloTexto, const Decimal &Importe, int EstiloImporte)
{
    FilaBloque(QString::fromUtf8(Texto), EstiloTexto, TextoNumero(Importe), EstiloImporte);
}

// Values, columns and styles are matched by position, so the sixth value lands in H, not F. F and
// G get empty cells to keep their borders, and Fila ends on the next free row.
void THojaExcelOferta::FilaRuta(const std::array<QString, 6> &Valores)
{
    const char columnas[] = {'A', 'B', 'C', 'D', 'E', 'H'};
    const int estilos[] = {7, 7, 12, 7, 12, 7};
    for (std::size_t i = 0; i < Valores.size(); ++i)
        Celda(columnas[i], Valores[i], estilos[i]);
    Celda('F', {}, 12);
    Celda('G', {}, 12);
    ++Fila;
}

// With no operations nothing is written and Fila keeps its place, so the materials or the next
// line follow directly. Styles 9 and 10 give this block a text colour of its own.
void THojaExcelOferta::CeldasOperacionesExcel(const QList<TOperacionExcel> &Operaciones,
                                              const Decimal &PrecioOperaciones)
{
    if (Operaciones.isEmpty())
        return;
    TituloBloque("OPERACIONES", 9);
    for (const TOperacionExcel &o : Operaciones)
        FilaRuta({QString(), o.Descripcion, TextoNumero(o.TiempoUnidad), QString(), TextoNumero(o.Precio),
                  TextoNumero(o.Importe)});
    ResumenBloque("Operaciones:", 10, PrecioOperaciones, 9);
}

// Same row steps as the operations block, with the colour of styles 21 and 22. The component's
// code and unit fill columns A and D, which an operation leaves empty.
void THojaExcelOferta::CeldasMaterialesExcel(const QList<TMaterialExcel> &Materiales, const Decimal &PrecioComponentes)
{
    if (Materiales.isEmpty())
        return;
    TituloBloque("MATERIALES", 21);
    for (const TMaterialExcel &m : Materiales)
        FilaRuta({m.CodigoComponente, m.Descripcion, TextoNumero(m.Cantidad), m.UnidadMedida, TextoNumero(m.Precio),
                  TextoNumero(m.Importe)});
    ResumenBloque("Materiales:", 22, PrecioComponentes, 21);
}

// Expects Fila on the last row written. If that is row 20, the bordered empty row is 21, the
// titles and the taxable base are on 23, the values and taxes on 24 and the total on 25.
void THojaExcelOferta::CeldasTotalesExcel(const QVariantMap &Oferta, const TTotalesOferta &Totales)
{
    ++Fila;
    for (char c = 'A'; c <= 'H'; ++c)
        Celda(c, {}, 8);
    Fila += 2;
    // Titles and field names pair up by position over columns A to E, so an entry added to one
    // array needs its partner in the other and a wider loop. These five values come from the
    // quotation's row, while the amounts in H come from Totales.
    const char *titulos[] = {"Dto. Comercial", "Dto. Especial", "Dto. P.Pago", "Portes", "Rgo. Financiación"};
    const char *campos[] = {"DtoComercial", "DtoEspecial", "DtoPPago", "ImportePortes", "RgoFinanciacion"};
    for (char c = 'A'; c <= 'E'; ++c)
        Celda(c, QString::fromUtf8(titulos[c - 'A']), 4);
    Celda('G', QStringLiteral("Base Imponible"), 15);
    Celda('H', TextoNumero(Totales.BaseImponible), 16);
    ++Fila;
    for (char c = 'A'; c <= 'E'; ++c)
        Celda(c, TextoNumero(Oferta.value(QLatin1String(campos[c - 'A']))), 14);
    Celda('G', QStringLiteral("Impuestos"), 15);
    Celda('H', TextoNumero(Totales.Impuestos), 16);
    ++Fila;
    Celda('G', QStringLiteral("TOTAL"), 17);
    Celda('H', TextoNumero(Totales.TotalOferta), 18);
}

QString THojaExcelOferta::Datos() const
{
    return QStringLiteral("{Celdas:[") + celdas_.join(QLatin1Char(',')) + QStringLiteral("]}");
}

// Fonts, borders and cell formats refer to one another by position from 0, and the Estilo numbers
// passed to Celda do the same. Inserting or reordering an entry shifts the ones after it;
// appending one leaves the existing numbers valid.
QString THojaExcelOferta::Estilos()
{
    QStringList fuentes;
    const char *colores[] = {nullptr, nullptr, "FF008000", "FF000080"};
    // Font 0 is plain, font 1 is bold, and fonts 2 and 3 are bold with a colour.
    for (int i = 0; i < 4; ++i) {
        QStringList p{QStringLiteral("Nombre: \"Calibri\""), QStringLiteral("Tamanio: 11")};
        if (colores[i])
            p << QStringLiteral("Color: \"%1\"").arg(QLatin1String(colores[i]));
        if (i > 0)
            p << QStringLiteral("Negrita: true");
        fuentes << Elemento(p);
    }
    QStringList bordes;
    // Each row gives left, top, right and bottom. Border 1 is a full box, border 2 only the sides,
    // for rows inside the table, and border 3 the sides and the bottom, for the row that closes
    // it.
    const int lados[4][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 0, 1, 0}, {1, 0, 1, 1}};
    for (const auto &l : lados)
        bordes << Elemento({QStringLiteral("Izquierda: %1").arg(l[0]), QStringLiteral("Arriba: %1").arg(l[1]),
                            QStringLiteral("Derecha: %1").arg(l[2]), QStringLiteral("Abajo: %1").arg(l[3])});
    // Number format, font, border and alignment of each cell style.
    struct TFormato
    {
        int Numerico, Fuente, Borde;
        const char *Alineado;
    };
    // Entry 4, for example, takes font 1, border 1 and centring: the bold boxed column titles. A
    // null alignment leaves the property out of the text.
    const TFormato formatos[] = {
        {0, 0, 0, nullptr},   {0, 1, 0, "Izquierda"}, {0, 0, 0, "Izquierda"}, {14, 0, 0, "Izquierda"},
        {0, 1, 1, "Centro"},  {0, 1, 2, "Izquierda"}, {0, 0, 2, nullptr},     {0, 0, 2, "Izquierda"},
        {0, 0, 3, nullptr},   {0, 2, 2, nullptr},     {0, 2, 2, "Derecha"},   {0, 1, 2, "Derecha"},
        {0, 0, 2, "Derecha"}, {0, 1, 2, "Izquierda"}, {0, 0, 1, "Centro"},    {0, 0, 1, "Izquierda"},
        {0, 0, 1, "Derecha"}, {0, 1, 1, "Izquierda"}, {0, 1, 1, "Derecha"},   {0, 0, 0, "Izquierda"},
        {0, 0, 0, "Centro"},  {0, 3, 2, "Izquierda"}, {0, 3, 2, "Derecha"}};
    QStringList celdas;
    for (const TFormato &f : formatos) {
        QStringList p{QStringLiteral("IdFormatoNumerico: %1").arg(f.Numerico),
                      QStringLiteral("IdFuente: %1").arg(f.Fuente), QStringLiteral("IdRelleno: 0"),
                      QStringLiteral("IdBorde: %1").arg(f.Borde)};
        if (f.Alineado)
            p << QStringLiteral("Alineado: \"%1\"").arg(QLatin1String(f.Alineado));
        celdas << Elemento(p);
    }
    return QStringLiteral("{ Fuentes:[") + Lista(fuentes) + QStringLiteral(" ], Rellenos:[  { Patron: \"Ninguno\" }") +
           QStringLiteral(" ], Bordes: [") + Lista(bordes) + QStringLiteral(" ], FormatosCelda:[") + Lista(celdas) +
           QStringLiteral(" ]}");
}

// Merges A to H on the letterhead rows and F to H on the customer rows. The limits repeat those of
// the loops in CeldasCabeceraExcel, so moving a heading row means changing both.
QString THojaExcelOferta::Opciones()
{
    QStringList rangos;
    for (int fila = 1; fila <= 5; ++fila)
        rangos << QStringLiteral("  { Desde: \"A%1\",    Hasta: \"H%1\"  }").arg(fila);
    for (int fila = 7; fila <= 11; ++fila)
        rangos << QStringLiteral("  { Desde: \"F%1\",    Hasta: \"H%1\"  }").arg(fila);
    return QStringLiteral("{CeldasAgrupadas: [") + rangos.join(QLatin1Char(',')) +
           QStringLiteral(" ], ColumnasAutoFit: true}");
}

// Takes the totals from the caller and only prints them; the heading, the lines and their routes
// are read here.
TDocumentoExcel DocumentoExcelOferta(int NumeroOferta, const TTotalesOferta &Totales)
{
    const QVariantMap empresa = bd::Fila(QStringLiteral(
        "SELECT RazonSocial, CIF, Direccion, CodigoPostal, Poblacion, Provincia, Telefono, FAX FROM PARAGENE"));
    const QVariantMap oferta = bd::Fila(QStringLiteral("SELECT * FROM OFERTA WHERE NumeroOferta = ?"), {NumeroOferta});
    THojaExcelOferta hoja;
    hoja.CeldasCabeceraExcel(empresa, oferta);
    // The unit is the article's alternative sales unit, or its ordinary one when that is null or
    // empty. The left join keeps lines whose code is not in ARTICULO, with no unit.
    const QList<QVariantMap> lineas = bd::Filas(
        QStringLiteral("SELECT L.Linea, L.CodigoArticulo, L.Descripcion, L.Cantidad, L.Precio, L.PorcentajeIVA, "
                       "L.Dto1, L.Importe, CASE WHEN COALESCE(A.UnidadAlternativaVenta, '') <> '' THEN "
                       "A.UnidadAlternativaVenta ELSE A.UnidadMedida END AS Unidad FROM LOFERTA L LEFT JOIN "
                       "ARTICULO A ON A.Codigo = L.CodigoArticulo WHERE L.NumeroOferta = ? ORDER BY L.Linea"),
        {NumeroOferta});
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QVariantMap &linea = lineas[i];
        hoja.CeldasLineaExcel(linea);
        const QString documento = DocumentoLineaOferta(NumeroOferta, linea.value(QStringLiteral("Linea")).toInt());
        const QVariantList clave = {documento, linea.value(QStringLiteral("CodigoArticulo"))};
        // One route is printed for each line, looked up by the line's own document text and its
        // article. Ordering by CodigoRuta settles which one when there are several.
        const QVariantMap ruta =
            bd::Fila(QStringLiteral("SELECT CodigoRuta, CantidadLote FROM RUTAAUX WHERE NumeroDocumento = ? AND "
                                    "CodigoArticulo = ? ORDER BY CodigoRuta"),
                     clave, bd::SiHayTabla());
        if (!ruta.isEmpty()) {
            // Both queries below bind these three values in this order: document, article, route.
            const QVariantList claveRuta = clave + QVariantList{ruta.value(QStringLiteral("CodigoRuta"))};
            const Decimal lote = Numero(ruta.value(QStringLiteral("CantidadLote")));
            const Decimal cantidad = Numero(linea.value(QStringLiteral("Cantidad")));
            // The summary amounts of both blocks come from these costs, not from adding up the
            // printed rows.
            const TCostesRuta costes = CostesRuta(documento);
            QList<TOperacionExcel> operaciones;
            for (const QVariantMap &o :
                 bd::Filas(QStringLiteral("SELECT Descripcion, TipoOperacion, UnidadTiempo, TiempoPreparacionPrev, "
                                          "TiempoEjecucionPrev, Precio, PorcentajeMargen FROM OPERAUX WHERE "
                                          "NumeroDocumento = ? AND CodigoArticulo = ? AND CodigoRuta = ? ORDER BY "
                                          "NumeroOperacion"),
                           claveRuta)) {
                const TOperacionRuta operacion{o.value(QStringLiteral("TipoOperacion")).toString().trimmed(),
                                               o.value(QStringLiteral("UnidadTiempo")).toString().trimmed(),
                                               Numero(o.value(QStringLiteral("TiempoPreparacionPrev"))),
                                               Numero(o.value(QStringLiteral("TiempoEjecucionPrev"))),
                                               Numero(o.value(QStringLiteral("Precio"))),
                                               Numero(o.value(QStringLiteral("PorcentajeMargen")))};
                // The unit time spreads the set-up over the line's quantity, whereas the amount is
                // worked out from the operation and the lot alone. The values follow the order of
                // TOperacionExcel's fields.
                operaciones.append({o.value(QStringLiteral("Descripcion")).toString(),
                                    TiempoUnidadOperacion(operacion.TiempoPreparacionPrev,
                                                          operacion.TiempoEjecucionPrev, cantidad, lote),
                                    operacion.Precio, ImporteOperacion(operacion, lote)});
            }
            hoja.CeldasOperacionesExcel(operaciones, costes.PrecioOperaciones());
            QList<TMaterialExcel> materiales;
            // The left join keeps a component that has no row in ARTICULO, with an empty unit.
            // Price and amount are printed as stored in COMPOAUX.
            for (const QVariantMap &c :
                 bd::Filas(QStringLiteral("SELECT C.CodigoComponente, C.Descripcion, C.Cantidad, C.Precio, C.Importe, "
                                          "A.UnidadMedida FROM COMPOAUX C LEFT JOIN ARTICULO A ON A.Codigo = "
                                          "C.CodigoComponente WHERE C.NumeroDocumento = ? AND C.CodigoArticulo = ? AND "
                                          "C.CodigoRuta = ? ORDER BY C.NumeroSecuencia"),
                           claveRuta))
                materiales.append(
                    {c.value(QStringLiteral("CodigoComponente")).toString(),
                     c.value(QStringLiteral("Descripcion")).toString(),
                     c.value(QStringLiteral("UnidadMedida")).toString(), Numero(c.value(QStringLiteral("Cantidad"))),
                     Numero(c.value(QStringLiteral("Precio"))), Numero(c.value(QStringLiteral("Importe")))});
            hoja.CeldasMaterialesExcel(materiales, costes.PrecioComponentes);
        }
        // No step after the last line, because CeldasTotalesExcel moves down by itself; an extra
        // one would leave a gap above the closing row.
        if (i + 1 < lineas.size())
            hoja.SiguienteLinea();
    }
    hoja.CeldasTotalesExcel(oferta, Totales);
    // All three are plain texts, so the compiler would not notice a swap: the order must stay that
    // of TDocumentoExcel's fields.
    return {THojaExcelOferta::Estilos(), hoja.Datos(), THojaExcelOferta::Opciones()};
}

} // namespace qvn
