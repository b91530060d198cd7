// Article codes, EAN and units: the article behind any code a user or a
// partner knows it by, EAN-13 check digits, and quantities between the
// stock unit and the alternative purchase and sale units (or the factor of
// a subcontracted production-order operation).
#include "MDAlmacen.h"

#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Redondeo.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/KeptRead.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>

#include <algorithm>
#include <memory>

namespace qvn {

using namespace Qt::StringLiterals;

namespace {

Decimal Numero(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// The last key value of the row the record search gave (the article of a
// terms row, the code of a partner); empty when the user cancelled.
QString ClaveElegida(const QVariant &Elegido)
{
    const QStringList clave = Elegido.toStringList();
    return Elegido.isNull() || clave.isEmpty() ? QString() : clave.back().trimmed();
}

// The text of a partner's code lookup and the tables and columns it asks.
struct TTextoCodigoSocio
{
    QString Terminos, Columna, Columnas, Texto;
    // Tells this text from every other one made before it: a text's storage may be reused by a later one.
    quint64 Numero = 0;
};

// The article a partner's code names: the lowest article of the partner's terms with that code as the
// article's or the partner's own, else the article whose own code it is (QVN_Terminos null); then that
// article's code and Columnas (none without the article). Kept for the next call: a document's lines ask
// with the same tables and columns. The terms are sought once by the article's code and once by the
// partner's own (the two keys of the terms) and the lower taken by the column's own collation: asked as
// one OR in that order, SQLite walks every terms row of the partner instead.
const TTextoCodigoSocio &SentenciaCodigoSocio(const QString &Terminos, const QString &Columna, const QString &Columnas)
{
    thread_local TTextoCodigoSocio t;
    thread_local quint64 hechos = 0;
    if (t.Texto.isEmpty() || t.Terminos != Terminos || t.Columna != Columna || t.Columnas != Columnas) {
        t.Terminos = Terminos;
        t.Columna = Columna;
        t.Columnas = Columnas;
        t.Texto = u"SELECT T.QVN_Terminos, A.Codigo"_s + (Columnas.isEmpty() ? QString() : u", "_s + Columnas) +
                  u" FROM (SELECT (SELECT MIN(QVN_Codigo) FROM (SELECT CodigoArticulo AS QVN_Codigo FROM "_s +
                  Terminos + u" WHERE "_s + Columna +
                  u" = :Socio AND CodigoArticulo = :Codigo UNION ALL SELECT CodigoArticulo FROM "_s + Terminos +
                  u" WHERE "_s + Columna +
                  u" = :Socio AND CodigoAlternativo = :Codigo) C) AS QVN_Terminos) T LEFT JOIN ARTICULO A ON "
                  u"A.Codigo = ISNULL(T.QVN_Terminos, :Codigo)"_s;
        t.Numero = ++hechos;
    }
    return t;
}

// The statement the last lookup kept, with the kept statements it is among and the text it runs: the
// next line asks with the same text, and finds it again without hashing the text. Held weakly: the kept
// statements go when the document's prices close, and others may later stand at the same address.
struct TUltimaCodigoSocio
{
    const void *Guardadas = nullptr;
    quint64 Texto = 0;
    std::weak_ptr<sql::Statement> Consulta;
};

} // namespace

bool TMDAlmacen::CodigoEAN(const QString &CodigoAntiguo, QString &CodigoNuevo)
{
    const QString codigo = CodigoAntiguo.trimmed();
    if ((codigo.size() != 12 && codigo.size() != 13) ||
        !std::all_of(codigo.cbegin(), codigo.cbegin() + 12, [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    // Weights 1 and 3 from the left; the check digit completes the sum to a ten.
    int suma = 0;
    for (int i = 0; i < 12; ++i)
        suma += (codigo[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    CodigoNuevo = codigo.left(12) + QString::number((10 - suma % 10) % 10);
    return true;
}

bool TMDAlmacen::ExisteCodigoArticulo(const QString &CualquierCodigo, QString &CodigoArticulo)
{
    CodigoArticulo.clear();
    if (CualquierCodigo.isEmpty())
        return false;
    // The article's own code first; then the lowest code among those that
    // share an alternative code, EAN or drawing number, the same on every run.
    QVariant codigo =
        bd::Fila(QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Codigo = ?"), {CualquierCodigo}, bd::SiHayTabla())
            .value(u"Codigo"_s);
    if (!codigo.isValid())
        codigo =
            bd::Fila(QStringLiteral("SELECT TOP 1 Codigo FROM ARTICULO WHERE CodigoAlternativo = ? OR CodigoEAN = ? "
                                    "OR NumeroPlano = ? ORDER BY Codigo"),
                     {CualquierCodigo, CualquierCodigo, CualquierCodigo}, bd::SiHayTabla())
                .value(u"Codigo"_s);
    CodigoArticulo = codigo.toString();
    return !CodigoArticulo.isEmpty();
}

bool TMDAlmacen::ExisteCodigoSocioArticulo(const QString &Tabla, const QString &Terminos, const QString &Columna,
                                           int CodigoSocio, const QString &CualquierCodigo, QString &CodigoArticulo,
                                           const QString &Columnas, std::optional<QVariantList> *Articulo)
{
    CodigoArticulo.clear();
    IBusquedaDatos *busqueda = BusquedaDatos();
    if (CodigoSocio == 0) {
        const QString elegido = busqueda ? ClaveElegida(busqueda->BuscarDato(Tabla, 0, {})) : QString();
        if (elegido.isEmpty())
            return false;
        CodigoSocio = elegido.toInt();
    }
    // The partner's terms to choose from; a cancelled choice is no article.
    if (CualquierCodigo.isEmpty()) {
        if (busqueda)
            CodigoArticulo = ClaveElegida(
                busqueda->BuscarDatoFiltrado(Terminos, 0, Columna + u'=' + QString::number(CodigoSocio), {}));
        return !CodigoArticulo.isEmpty();
    }
    TCursorGuard reloj;
    // One statement reads both: the partner's terms, else the article's own code; with the article found
    // its row as it stands, by position (a row by name costs more than the statement). A table not created
    // yet is no row. While a document's prices are open its lines ask one after another: the statement is
    // kept for them (found by its text, its values bound again only when they change) and lets go of its read
    // once its row is taken.
    try {
        const TTextoCodigoSocio &texto = SentenciaCodigoSocio(Terminos, Columna, Articulo ? Columnas : QString());
        QHash<QString, std::shared_ptr<sql::Statement>> *guardadas = precios_ ? &precios_->SentenciasCodigo : nullptr;
        thread_local TUltimaCodigoSocio ultima;
        std::shared_ptr<sql::Statement> consulta;
        if (guardadas && ultima.Guardadas == guardadas && ultima.Texto == texto.Numero)
            consulta = ultima.Consulta.lock();
        if (!consulta) {
            consulta = guardadas ? guardadas->value(texto.Texto) : nullptr;
            if (!consulta) {
                consulta = Enlace()->Prepare(texto.Texto, {.oneStatement = true});
                if (guardadas)
                    guardadas->insert(texto.Texto, consulta);
            }
            if (guardadas)
                ultima = {guardadas, texto.Numero, consulta};
        }
        // The names stand first in the text in this order: bound by place.
        consulta->Bind(0, CodigoSocio);
        consulta->Bind(1, CualquierCodigo);
        consulta->Execute();
        const auto soltar = OnScopeExit([&consulta, guardadas] {
            if (guardadas)
                sql::EndRead(*consulta);
        });
        if (consulta->Next()) {
            // The row read whole, its checks made once; the article's columns are what follows the two codes.
            QVariantList valores(consulta->ColumnCount());
            consulta->ReadRow(valores.data(), int(valores.size()));
            const QVariant &terminos = valores[0], &propio = valores[1];
            CodigoArticulo = (terminos.isNull() ? propio : terminos).toString();
            if (!CodigoArticulo.isEmpty()) {
                if (Articulo && !propio.isNull()) {
                    valores.remove(0, 2);
                    *Articulo = std::move(valores);
                }
                return true;
            }
        }
    } catch (const sql::SqlError &e) {
        if (e.kind() != sql::SqlError::Kind::MissingObject)
            throw;
        // An article's column asked for that its table lacks (on a database made before the column was added,
        // or dropped meanwhile) leaves the partner's terms to be read without the article's row.
        if (Articulo && !Columnas.isEmpty())
            return ExisteCodigoSocioArticulo(Tabla, Terminos, Columna, CodigoSocio, CualquierCodigo, CodigoArticulo);
    }
    ExisteCodigoArticulo(CualquierCodigo, CodigoArticulo);
    return !CodigoArticulo.isEmpty();
}

bool TMDAlmacen::ExisteCodigoClienteArticulo(int CodigoCliente, const QString &CualquierCodigo, QString &CodigoArticulo,
                                             const QString &Columnas, std::optional<QVariantList> *Articulo)
{
    if (Articulo)
        Articulo->reset();
    if (MetodoExtImplementado(u"ExisteCodigoClienteArticulo"_s) && MDAlmacenExt)
        return MDAlmacenExt->ExisteCodigoClienteArticulo(CodigoCliente, CualquierCodigo, CodigoArticulo);
    return ExisteCodigoSocioArticulo(u"CLIENTE"_s, u"CLIEARTI"_s, u"CodigoCliente"_s, CodigoCliente, CualquierCodigo,
                                     CodigoArticulo, Columnas, Articulo);
}

bool TMDAlmacen::ExisteCodigoProveedorArticulo(int CodigoProveedor, const QString &CualquierCodigo,
                                               QString &CodigoArticulo)
{
    if (MetodoExtImplementado(u"ExisteCodigoProveedorArticulo"_s) && MDAlmacenExt)
        return MDAlmacenExt->ExisteCodigoProveedorArticulo(CodigoProveedor, CualquierCodigo, CodigoArticulo);
    return ExisteCodigoSocioArticulo(u"PROVEEDR"_s, u"PROVARTI"_s, u"CodigoProveedor"_s, CodigoProveedor,
                                     CualquierCodigo, CodigoArticulo);
}

std::optional<QVariant> TMDAlmacen::FactorOperacionOF(const QString &CodigoArticulo) const
{
    if (!EsReferenciaOF(CodigoArticulo))
        return std::nullopt;
    const QVariantMap operacion = bd::Fila(
        QStringLiteral("SELECT FactorConversionCompra FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
        {ParteReferenciaDocumento(u"OF"_s, CodigoArticulo).toInt(),
         ParteReferenciaDocumento(u"SEC"_s, CodigoArticulo).toInt()},
        bd::SiHayTabla());
    if (operacion.isEmpty())
        return std::nullopt;
    return operacion.value(u"FactorConversionCompra"_s);
}

Decimal TMDAlmacen::ConvertirCantidad(const Decimal &Cantidad, const QString &CodigoArticulo, const QString &Modo)
{
    if (MetodoExtImplementado(u"ConvertirCantidad"_s) && MDAlmacenExt)
        return MDAlmacenExt->ConvertirCantidad(Cantidad, CodigoArticulo, Modo);
    try {
        // A subcontracted operation converts to whole purchase units.
        if (const std::optional<QVariant> operacion = FactorOperacionOF(CodigoArticulo)) {
            const std::optional<Decimal> factor = Decimal::FromVariant(*operacion);
            if (!factor)
                return Cantidad;
            if (Modo == u"MedidaACompra")
                return RedondearDecimales(0, Cantidad * *factor);
            if (Modo == u"CompraAMedida" && !factor->IsZero())
                return RedondearDecimales(0, Cantidad.Divided(*factor, 10));
            return Cantidad;
        }
        const QVariantMap articulo = bd::Fila(
            QStringLiteral("SELECT FactorConversionCompra, FactorConversionVenta FROM ARTICULO WHERE Codigo = ?"),
            {CodigoArticulo}, bd::SiHayTabla());
        const Decimal compra = Numero(articulo.value(u"FactorConversionCompra"_s));
        const Decimal venta = Numero(articulo.value(u"FactorConversionVenta"_s));
        if (Modo == u"MedidaACompra" && !compra.IsZero())
            return Cantidad.Divided(compra, 10);
        if (Modo == u"MedidaAVenta" && !venta.IsZero())
            return Cantidad.Divided(venta, 10);
        if (Modo == u"CompraAMedida" && !compra.IsZero())
            return Cantidad * compra;
        if (Modo == u"VentaAMedida" && !venta.IsZero())
            return Cantidad * venta;
    } catch (const std::exception &) {
        // A quantity that cannot be converted stays as it is.
    }
    return Cantidad;
}

void TMDAlmacen::TextosUnidades(const QString &CodigoArticulo, QString &UnidadMedida, QString &UnidadCompra,
                                QString &UnidadVenta)
{
    QVariantMap articulo;
    try {
        articulo = bd::Fila(QStringLiteral("SELECT UnidadMedida, UnidadAlternativaCompra, UnidadAlternativaVenta FROM "
                                           "ARTICULO WHERE Codigo = ?"),
                            {CodigoArticulo}, bd::SiHayTabla());
    } catch (const std::exception &) {
    }
    UnidadMedida = articulo.value(u"UnidadMedida"_s).toString();
    UnidadCompra = articulo.value(u"UnidadAlternativaCompra"_s).toString();
    UnidadVenta = articulo.value(u"UnidadAlternativaVenta"_s).toString();
}

bool TMDAlmacen::TieneUnidadAlternativa(const QString &CodigoArticulo, const QString &Modo)
{
    try {
        if (const std::optional<QVariant> factor = FactorOperacionOF(CodigoArticulo);
            factor && !EsCero(Numero(*factor)))
            return true;
        const bool compra = Modo == u"Compra";
        if (!compra && Modo != u"Venta")
            return false;
        if (!ModuloDatos ||
            ModuloDatos->CampoParamGenerales(compra ? u"CantidadUdAltCompra"_s : u"CantidadUdAltVenta"_s) != u"SI")
            return false;
        const QString unidad = compra ? u"UnidadAlternativaCompra"_s : u"UnidadAlternativaVenta"_s;
        return !bd::Fila(QStringLiteral("SELECT ") + unidad + QStringLiteral(" FROM ARTICULO WHERE Codigo = ?"),
                         {CodigoArticulo}, bd::SiHayTabla())
                    .value(unidad)
                    .toString()
                    .trimmed()
                    .isEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

bool TMDAlmacen::TieneTarifasEnUnidadAlternativa(const QString &CodigoArticulo, const QString &Modo)
{
    if (Modo != u"Venta")
        return true;
    try {
        return bd::Fila(QStringLiteral("SELECT TarifasUdAltVenta FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo},
                        bd::SiHayTabla())
                   .value(u"TarifasUdAltVenta"_s)
                   .toString()
                   .trimmed() != u"NO";
    } catch (const std::exception &) {
        return true;
    }
}

} // namespace qvn
