// Customer price specifications: what an article costs a customer, with its
// discounts, commission and texts, in three layers (the article with its
// rate and texts, the analysis-group terms, the customer-article terms),
// and the price of a quantity on a date from the dated rate
// and the quantity bands, in the document's currency.
#include "MDAlmacen.h"

#include "CapasEspecificacion.h"
#include "EspecificacionesCliente.h"
#include "MDAlmacenExt.h"
#include "TextosEsquema.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/TablasTemporales.h>
#include <genew/data/Funciones.h>
#include <genew/data/Redondeo.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/KeptRead.h>
#include <platform/sql/SchemaVersion.h>
#include <platform/sql/SqlEngine.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <type_traits>

namespace qvn {

namespace {

const QString ListaRango = QStringLiteral("PrecioVenta;DtoLinea1;DtoLinea2;DtoLinea3;Comision");

using namespace capas;

// The names of ListaRango, which every price asks for.
const QList<TNombre> &NombresRango()
{
    static const QList<TNombre> nombres = Nombres(ListaRango);
    return nombres;
}

// The names of a list (Nombres), parsed once a thread: the callers ask for a few fixed lists.
QList<TNombre> NombresCampos(const QString &Campos)
{
    // The last text asked for is told by comparing it before hashing it: a document's lines ask for the same one.
    thread_local std::optional<std::pair<QString, QList<TNombre>>> ultimas;
    if (ultimas && ultimas->first == Campos)
        return ultimas->second;
    thread_local QHash<QString, QList<TNombre>> leidas;
    auto it = leidas.constFind(Campos);
    if (it == leidas.cend()) {
        const QList<TNombre> nombres = Nombres(Campos);
        if (leidas.size() >= 64)
            return nombres;
        it = leidas.insert(Campos, nombres);
    }
    ultimas.emplace(Campos, *it);
    return *it;
}

// The first band (highest Linea) valid on the day for the quantity.
void AplicarBanda(QVariantList &r, const TFila &Banda)
{
    if (Banda.isEmpty())
        return;
    const QList<TNombre> &columnas = NombresRango();
    if (const Decimal precio = Numero(Columna(Banda, columnas[0].Campo)); !precio.IsZero()) {
        r[0] = precio.ToVariant();
        r[1] = r[2] = r[3] = Decimal().ToVariant();
    }
    for (int i = 1; i < columnas.size(); ++i)
        if (const Decimal v = Numero(Columna(Banda, columnas[i].Campo)); !v.IsZero())
            r[i] = v.ToVariant();
}

// The analysis groups of the customer and of the article in their default
// categories (empty codes without one).
QPair<QString, QString> GruposAnalisis(int CodigoCliente, const QString &CodigoArticulo)
{
    return {ModuloDatos->GrupoAnalisisDelDato(QStringLiteral("CLIENTE"),
                                              ModuloDatos->CategoriaGrupoPorDefecto(QStringLiteral("Cliente")),
                                              QString::number(CodigoCliente)),
            ModuloDatos->GrupoAnalisisDelDato(QStringLiteral("ARTICULO"),
                                              ModuloDatos->CategoriaGrupoPorDefecto(QStringLiteral("Articulo")),
                                              CodigoArticulo)};
}

// Midnight of a day and of the next, in local time: the lines of a document are of one day, and a local
// time is dear to make.
std::pair<QDateTime, QDateTime> DiaYSiguiente(const QDate &Fecha)
{
    thread_local QDate leida;
    thread_local std::pair<QDateTime, QDateTime> dias;
    if (!leida.isValid() || Fecha != leida) {
        const QDateTime dia(Fecha, QTime(0, 0));
        dias = {dia, dia.addDays(1)};
        leida = Fecha;
    }
    return dias;
}

// What a document's prices keep under Clave, read by Leer the first time it is asked for; nothing when it
// cannot be read: the joint statement then reads it itself, and it is tried again at the next line.
template <typename Clave, typename Valor, typename Lectura>
std::optional<Valor> LeidoUnaVez(QHash<Clave, Valor> &Guardados, const std::type_identity_t<Clave> &K,
                                 const Lectura &Leer)
{
    if (const auto it = Guardados.constFind(K); it != Guardados.cend())
        return *it;
    try {
        return *Guardados.insert(K, Leer());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The row kept in Guardada, else the one Leer reads into Leida; neither is copied.
template <typename Lectura>
const TFila &FilaGuardada(const std::optional<TFila> &Guardada, std::optional<TFila> &Leida, const Lectura &Leer)
{
    return Guardada ? *Guardada : Leida.emplace(Leer());
}

Decimal AlCambio(const Decimal &Precio, const Decimal &Cambio)
{
    return Cambio.IsZero() ? Decimal() : Precio.Divided(Cambio, 10);
}

// What the three layers read that the price of a quantity on a date reads again: the customer's row, the
// customer-article terms and the analysis groups, each once it was read. The price of a quantity on a date
// reads all its rows ahead in one statement (LecturaConjunta); each layer then takes its row from here.
struct TLecturas
{
    std::optional<TFila> Cliente, Especificacion;
    std::optional<QPair<QString, QString>> Grupos;
    std::optional<TFila> Articulo, Grupo, BandaGrupo, BandaCliente, Textos;
    std::optional<QVariant> Precio, Fechada;
    // The discounts of Cliente, when worked out before (DescuentosFila).
    std::optional<std::array<Decimal, 3>> DtosCliente;
};

const QString NombresDescuentos[] = {QStringLiteral("DtoLinea1"), QStringLiteral("DtoLinea2"),
                                     QStringLiteral("DtoLinea3")};

// A row's three line discounts; with Lugares, where each is among the row's names (LugaresFila).
std::array<Decimal, 3> DescuentosFila(const TFila &Fila, const qsizetype *Lugares = nullptr)
{
    std::array<Decimal, 3> d;
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = Numero(!Lugares          ? Columna(Fila, NombresDescuentos[i])
                      : Lugares[i] >= 0 ? Fila.Valores.value(Lugares[i])
                                        : QVariant());
    return d;
}

// Where the names of Lista, then the three discounts, are among the names of a row read by its columns'
// names (LugarColumna), for the last few rows' names and lists asked for: a document's lines ask for the same
// ones. Nothing for a row kept as a map. Both are held while kept: neither changes, nor is another one made
// at its address.
const QList<qsizetype> *LugaresFila(const TFila &Fila, const QList<TNombre> &Lista)
{
    if (!Fila.Nombres)
        return nullptr;
    struct TLugares
    {
        std::shared_ptr<const QStringList> Nombres;
        QList<TNombre> Lista;
        QList<qsizetype> Lugares;
    };
    thread_local std::array<TLugares, 4> conocidos;
    thread_local size_t siguiente = 0;
    for (const TLugares &c : conocidos)
        if (c.Nombres == Fila.Nombres && c.Lista.constData() == Lista.constData() && c.Lista.size() == Lista.size())
            return &c.Lugares;
    TLugares &c = conocidos[siguiente++ % conocidos.size()];
    c = {Fila.Nombres, Lista, {}};
    c.Lugares.reserve(Lista.size() + std::ssize(NombresDescuentos));
    for (const TNombre &n : Lista)
        c.Lugares << LugarColumna(*Fila.Nombres, n.Campo);
    for (const QString &nombre : NombresDescuentos)
        c.Lugares << LugarColumna(*Fila.Nombres, nombre);
    return &c.Lugares;
}

// Whether two names are the same but for case; one of another length is passed over by its length
// (every line compares a few dozen); a name written here is given in Latin-1, whose length needs no scan.
template <typename Nombre> bool MismoNombre(QStringView A, Nombre B)
{
    return A.size() == B.size() && (A == B || A.compare(B, Qt::CaseInsensitive) == 0);
}

bool EsTextoIdioma(const QString &Campo)
{
    return MismoNombre(Campo, QLatin1StringView("Descripcion")) ||
           MismoNombre(Campo, QLatin1StringView("DescripcionAmpliada"));
}

// What each name of a list asks the layers for, told by the name whatever its case (Especificacion), and
// whether a text the customer's language gives is asked for; for the last few lists asked for: a document's
// lines ask for the same ones. A list is held while kept: it is not changed, nor another one made at its
// address.
struct TPedidosLista
{
    enum TPedido : quint8
    {
        Precio,
        Tarifa,
        Dto1,
        Dto2,
        Dto3,
        Texto,
        Columna
    };
    QList<TNombre> Lista;
    QList<TPedido> Pedidos;
    bool Textos = false;
};

TPedidosLista PedidosLista(const QList<TNombre> &Lista)
{
    thread_local std::array<TPedidosLista, 4> conocidos;
    thread_local size_t siguiente = 0;
    for (const TPedidosLista &c : conocidos)
        if (c.Lista.constData() == Lista.constData() && c.Lista.size() == Lista.size())
            return c;
    TPedidosLista &c = conocidos[siguiente++ % conocidos.size()];
    c = {Lista, {}, false};
    c.Pedidos.reserve(Lista.size());
    for (const TNombre &n : Lista) {
        const QString &campo = n.Campo;
        if (MismoNombre(campo, QLatin1StringView("PrecioVenta")))
            c.Pedidos << TPedidosLista::Precio;
        else if (MismoNombre(campo, QLatin1StringView("Tarifa")))
            c.Pedidos << TPedidosLista::Tarifa;
        else if (campo.size() == 9 && campo.back() >= u'1' && campo.back() <= u'3' &&
                 MismoNombre(QStringView(campo).first(8), QLatin1StringView("DtoLinea")))
            c.Pedidos << TPedidosLista::TPedido(TPedidosLista::Dto1 + (campo.back().unicode() - u'1'));
        else if (EsTextoIdioma(campo))
            c.Pedidos << TPedidosLista::Texto;
        else
            c.Pedidos << TPedidosLista::Columna;
    }
    c.Textos = c.Pedidos.contains(TPedidosLista::Texto);
    return c;
}

// The first analysis group of a row in a category (empty without one), as GrupoAnalisisDelDato gives it;
// parameters :TablaX, :ClaveX and :CategoriaX, X the row's table as Parte names it.
QString GrupoDelDato(const QString &Parte)
{
    return QStringLiteral("ISNULL((SELECT TOP 1 RT.GrupoAnalisis FROM GRANTAB RT JOIN GRANALIS RG ON RT.GrupoAnalisis "
                          "= RG.Codigo WHERE RT.NombreTabla = :Tabla") +
           Parte + QStringLiteral(" AND RT.ClaveTabla = :Clave") + Parte +
           QStringLiteral(" AND RG.CategoriaGrupo = :Categoria") + Parte +
           QStringLiteral(" ORDER BY RT.GrupoAnalisis), '')");
}

// How SentenciaConjunta finds each analysis group: by GrupoDelDato, or as a value read before
// (TPreciosDocumento) and bound in its place; the customer's row: joined, or read before and its rate
// and language bound (:Tarifa, :Idioma); the article's row: joined, or read before by its code's lookup
// (FilaArticuloDada); the group terms: joined, or read before (TerminosGrupoDados);
// the group band: joined, or known to be none (SinBandasGrupo); the customer's band and the texts in its
// language: joined, or known to be none (SinBandasCliente, SinTextos).
struct TGruposConjunta
{
    bool ClienteDado = false, ArticuloDado = false, FilaClienteDada = false, TerminosGrupoDados = false,
         SinBandasGrupo = false, SinBandasCliente = false, SinTextos = false, FilaArticuloDada = false;
};

// The columns SentenciaConjunta reads of each row ("*": all of them): the article, the customer, the
// group terms, the customer-article terms, the group band and the customer band.
struct TColumnasConjunta
{
    QString Articulo = QStringLiteral("A.*"), Cliente = QStringLiteral("C.*"), Grupo = QStringLiteral("GA.*"),
            Terminos = QStringLiteral("E.*"), BandaGrupo = QStringLiteral("GB.*"),
            BandaCliente = QStringLiteral("EB.*");
};

// The rows of MirarEspecificacionRangoCliente in one statement, each as its own SELECT gives it: the article,
// the customer, the customer's rate, its price when dated for the day (rate 1 without customer), the first
// analysis group of each in its default category, the group terms and the customer-article terms, and the
// first band (highest Linea) of each valid on the day for the quantity; with Textos, the article's texts in
// the customer's language (none without customer: the layers read none then). A band is found by its key, its Linea
// the highest of those valid: a subquery of its rows would be copied aside on every run. Each row's part
// begins with a QVN_ column, its key: NULL when the row was not found. One row, read alone: the statement
// ends there. Parameters by name, each value bound once: :Articulo, :Cliente, :Dia,
// :DiaSiguiente, :Cantidad, and each group (:GrupoCliente, :GrupoArticulo) or what finds it (GrupoDelDato).
QString SentenciaConjunta(const TColumnasConjunta &Columnas, const TGruposConjunta &Grupos, bool Textos)
{
    const QString grupoCliente =
        Grupos.ClienteDado ? QStringLiteral(":GrupoCliente") : GrupoDelDato(QStringLiteral("Cliente"));
    const QString grupoArticulo =
        Grupos.ArticuloDado ? QStringLiteral(":GrupoArticulo") : GrupoDelDato(QStringLiteral("Articulo"));
    const QString enRango = QStringLiteral(" AND DesdeFecha < :DiaSiguiente AND HastaFecha >= :Dia AND DesdeCantidad "
                                           "<= :Cantidad AND HastaCantidad >= :Cantidad ORDER BY Linea DESC)");
    const bool unirCliente = !Grupos.FilaClienteDada, unirArticulo = !Grupos.FilaArticuloDada;
    return QStringLiteral("SELECT TOP 1 T.Precio AS QVN_Precio, CASE WHEN T.DesdeFecha < :DiaSiguiente AND "
                          "T.HastaFecha >= :Dia THEN T.Precio END AS QVN_Fechada, X.QVN_GC, X.QVN_GA") +
           (unirArticulo ? QStringLiteral(", A.Codigo AS QVN_Articulo, ") + Columnas.Articulo : QString()) +
           (unirCliente ? QStringLiteral(", C.Codigo AS QVN_Cliente, ") + Columnas.Cliente : QString()) +
           (Grupos.TerminosGrupoDados ? QString()
                                      : QStringLiteral(", GA.GrupoAnalisisCliente AS QVN_Grupo, ") + Columnas.Grupo) +
           QStringLiteral(", E.CodigoCliente AS QVN_Terminos, ") + Columnas.Terminos +
           (Grupos.SinBandasGrupo
                ? QString()
                : QStringLiteral(", GB.GrupoAnalisisCliente AS QVN_BandaGrupo, ") + Columnas.BandaGrupo) +
           (Grupos.SinBandasCliente
                ? QString()
                : QStringLiteral(", EB.CodigoCliente AS QVN_BandaCliente, ") + Columnas.BandaCliente) +
           (Textos ? QStringLiteral(", D.CodigoArticulo AS QVN_Textos, D.Descripcion, D.DescripcionAmpliada")
                   : QString()) +
           QStringLiteral(" FROM (SELECT ") + grupoCliente + QStringLiteral(" AS QVN_GC, ") + grupoArticulo +
           QStringLiteral(" AS QVN_GA) X ") +
           (unirArticulo ? QStringLiteral("LEFT JOIN ARTICULO A ON A.Codigo = :Articulo ") : QString()) +
           (unirCliente ? QStringLiteral("LEFT JOIN CLIENTE C ON C.Codigo = :Cliente ") : QString()) +
           QStringLiteral("LEFT JOIN TARIFA T ON T.CodigoArticulo = :Articulo AND T.NumeroTarifa = ") +
           (unirCliente ? QStringLiteral("CASE WHEN C.Codigo IS NULL THEN 1 ELSE ISNULL(C.Tarifa, 0) END")
                        : QStringLiteral(":Tarifa")) +
           (Grupos.TerminosGrupoDados
                ? QString()
                : QStringLiteral(" LEFT JOIN GACLIART GA ON GA.GrupoAnalisisCliente = X.QVN_GC AND "
                                 "GA.GrupoAnalisisArticulo = X.QVN_GA")) +
           (Grupos.SinBandasGrupo
                ? QString()
                : QStringLiteral(" LEFT JOIN GACLIARR GB ON GB.GrupoAnalisisCliente = X.QVN_GC AND "
                                 "GB.GrupoAnalisisArticulo = X.QVN_GA AND GB.Linea = (SELECT TOP 1 Linea FROM GACLIARR "
                                 "WHERE GrupoAnalisisCliente = ") +
                      grupoCliente + QStringLiteral(" AND GrupoAnalisisArticulo = ") + grupoArticulo + enRango) +
           QStringLiteral(" LEFT JOIN CLIEARTI E ON E.CodigoCliente = :Cliente AND E.CodigoArticulo = :Articulo") +
           (Grupos.SinBandasCliente
                ? QString()
                : QStringLiteral(" LEFT JOIN CLIEARTR EB ON EB.CodigoCliente = :Cliente AND EB.CodigoArticulo = "
                                 ":Articulo AND EB.Linea = (SELECT TOP 1 Linea FROM CLIEARTR WHERE CodigoCliente = "
                                 ":Cliente AND CodigoArticulo = :Articulo") +
                      enRango) +
           (Textos ? QStringLiteral(" LEFT JOIN DESARTIC D ON D.CodigoArticulo = :Articulo AND D.Idioma = ") +
                         (unirCliente ? QStringLiteral("ISNULL(C.Idioma, '')") : QStringLiteral(":Idioma"))
                   : QString());
}

using TValoresNombrados = QList<QPair<QString, QVariant>>;

// The names of a group's values in SentenciaConjunta, X the row's table as GrupoDelDato's Parte names it: the
// group given (:GrupoX), or what finds it (:TablaX, :ClaveX, :CategoriaX).
struct TNombresGrupo
{
    QString Grupo, Tabla, Clave, Categoria;
};
const TNombresGrupo GrupoDelCliente{QStringLiteral("GrupoCliente"), QStringLiteral("TablaCliente"),
                                    QStringLiteral("ClaveCliente"), QStringLiteral("CategoriaCliente")};
const TNombresGrupo GrupoDelArticulo{QStringLiteral("GrupoArticulo"), QStringLiteral("TablaArticulo"),
                                     QStringLiteral("ClaveArticulo"), QStringLiteral("CategoriaArticulo")};

// The values of a group (TNombresGrupo): the group given, or Tabla's row Clave and the category.
void ValoresGrupo(TValoresNombrados &Valores, const TNombresGrupo &Nombres, const QString &Tabla, const QString &Clave,
                  const QString &Categoria, const std::optional<QString> &Dado)
{
    if (Dado) {
        Valores.append({Nombres.Grupo, *Dado});
        return;
    }
    Valores.append({Nombres.Tabla, NombreTablaOriginal(Tabla)});
    Valores.append({Nombres.Clave, Clave});
    Valores.append({Nombres.Categoria, Categoria});
}

// The customer's rate and language as the joined row gives them (:Tarifa, :Idioma): rate 1 without customer.
void ValoresFilaCliente(TValoresNombrados &Valores, const QVariantMap &Cliente)
{
    const QVariant tarifa = Columna(Cliente, QStringLiteral("Tarifa")),
                   idioma = Columna(Cliente, QStringLiteral("Idioma"));
    Valores.append({QStringLiteral("Tarifa"), Cliente.isEmpty() ? QVariant(1)
                                              : tarifa.isNull() ? QVariant(0)
                                                                : tarifa});
    Valores.append({QStringLiteral("Idioma"), idioma.isNull() ? QVariant(QString()) : idioma});
}

// The text of SentenciaConjunta that reads of each row only what LecturaConjunta keeps, learnt from a run of
// the whole statement: a database's rows hold a few hundred columns and reading them was most of the time a
// line's price took. Kept per database and names read (Campos) while the database's schema version stays.
TTextosEsquema &ConjuntasReducidas()
{
    static TTextosEsquema conjuntas;
    return conjuntas;
}

// The names under which a document's customer row (ClienteAbierto) tells whether the customer has any band
// and its language any text; no column is so named.
const QString ConBandasCliente = QStringLiteral("QVN_ConBandas"), ConTextosIdioma = QStringLiteral("QVN_ConTextos");

// The place of a parameter's value among Valores; -1 without one.
int LugarValor(const TValoresNombrados &Valores, const QString &Nombre)
{
    for (int j = 0; j < Valores.size(); ++j)
        if (Valores[j].first == Nombre)
            return j;
    return -1;
}

} // namespace

// A statement of SentenciaConjunta and how it is read, learnt at its first run: each parameter's place among
// the values, what each column is (a value of its own, a row's key, NULL when the row was not found, a column
// kept of the row whose key came last, or one not read) and the names kept of each row. A document's lines
// run it again with the same names in the same places.
struct TConjuntaPreparada
{
    enum class TTipo : quint8
    {
        Precio,
        Fechada,
        GrupoCliente,
        GrupoArticulo,
        Fila,
        Dato,
        Omitida
    };
    struct TColumna
    {
        TTipo Tipo = TTipo::Omitida;
        int Fila = -1;
    };

    std::unique_ptr<sql::Statement> Sentencia;
    // Of the reduced text learnt at the schema's version, or of the whole one.
    bool Reducida = false;
    qint64 Version = -1;
    QList<int> Parametros;
    std::vector<TColumna> Columnas;
    std::array<std::shared_ptr<const QStringList>, 7> Nombres;
    // Of the whole statement: the text that reads only the columns kept (empty when a row's part was not met).
    QString TextoReducido;
};

// What a customer's lines share while a document's prices are open (TMDAlmacen::ClientePrecios): whether a
// default category is "Todas" (every line then reads its rows itself), the categories, the customer's group
// and the articles' when their category has none, the customer's row with its discounts and the values bound
// for it (ValoresFilaCliente), the terms of the pair of groups and whether it has a band, and whether the
// customer has a band and its language a text.
struct TClientePrecios
{
    bool Todas = false;
    QString CategoriaCliente, CategoriaArticulo;
    std::optional<QString> GrupoCliente, GrupoArticulo;
    std::optional<QVariantMap> FilaCliente;
    std::array<Decimal, 3> DtosCliente;
    TValoresNombrados ValoresFila;
    std::optional<QVariantMap> TerminosGrupo;
    bool ConBandasGrupo = true, SinBandasCliente = false, SinTextos = false;
};

namespace {

// Whether the layers read a row's column: those of ListaRango, the customer's rate and language, and the
// names of Lista.
bool LeenLasCapas(const QList<TNombre> &Lista, const QString &Nombre)
{
    static const QString siempre[] = {QStringLiteral("PrecioVenta"), QStringLiteral("DtoLinea1"),
                                      QStringLiteral("DtoLinea2"),   QStringLiteral("DtoLinea3"),
                                      QStringLiteral("Comision"),    QStringLiteral("EsPrecioNeto"),
                                      QStringLiteral("Tarifa"),      QStringLiteral("Idioma")};
    return std::any_of(std::begin(siempre), std::end(siempre),
                       [&](const QString &l) { return MismoNombre(l, Nombre); }) ||
           std::any_of(Lista.cbegin(), Lista.cend(), [&](const TNombre &n) { return MismoNombre(n.Campo, Nombre); });
}

// The names of a list of columns separated by commas, each perhaps in brackets.
QStringList NombresColumnas(const QString &Columnas)
{
    QStringList nombres;
    for (QStringView columna : QStringView(Columnas).split(u',', Qt::SkipEmptyParts)) {
        columna = columna.trimmed();
        if (columna.size() > 1 && columna.startsWith(u'[') && columna.endsWith(u']'))
            columna = columna.sliced(1, columna.size() - 2);
        nombres << columna.toString();
    }
    return nombres;
}

// Learns how the statement's columns are read (TConjuntaPreparada). The reduced text reads only columns
// kept; the whole one reads every column, and of each row keeps its first column (it is not empty), the
// columns the layers of ListaRango read and those named in Lista, and learns the reduced text from the
// names kept, with the column that tells a band found. A group given is not read back.
void ConocerColumnas(TConjuntaPreparada &P, const TGruposConjunta &Grupos, const QList<TNombre> &Lista, bool Textos,
                     bool Reducida)
{
    using TTipo = TConjuntaPreparada::TTipo;
    const auto leida = [&Lista](const QString &Nombre) { return LeenLasCapas(Lista, Nombre); };
    // The rows' key columns, in the order of the rows; the texts' columns are named in every text.
    static const QLatin1StringView claves[] = {
        QLatin1StringView("QVN_Articulo"), QLatin1StringView("QVN_Cliente"),    QLatin1StringView("QVN_Grupo"),
        QLatin1StringView("QVN_Terminos"), QLatin1StringView("QVN_BandaGrupo"), QLatin1StringView("QVN_BandaCliente"),
        QLatin1StringView("QVN_Textos")};
    const QString alias[] = {QStringLiteral("A."),  QStringLiteral("C."),  QStringLiteral("GA."), QStringLiteral("E."),
                             QStringLiteral("GB."), QStringLiteral("EB."), QStringLiteral("D.")};
    const QString encontrada[] = {
        {}, {}, {}, {}, QStringLiteral("GrupoAnalisisCliente"), QStringLiteral("CodigoCliente"), {}};
    const sql::Statement &s = *P.Sentencia;
    // The columns the reduced text reads of each row, and those kept.
    QStringList columnas[7], guardadas[7];
    int numeroFila = -1, filas = 0;
    P.Columnas.clear();
    for (int i = 0, cuantas = s.ColumnCount(); i < cuantas; ++i) {
        const QString &nombre = s.Column(i).name;
        TConjuntaPreparada::TColumna columna;
        if (!nombre.startsWith(u"QVN_")) {
            if (numeroFila >= 0) {
                if (!Reducida && (columnas[numeroFila].isEmpty() || leida(nombre) ||
                                  nombre.compare(encontrada[numeroFila], Qt::CaseInsensitive) == 0))
                    columnas[numeroFila] << nombre;
                if (Reducida || guardadas[numeroFila].isEmpty() || leida(nombre)) {
                    guardadas[numeroFila] << nombre;
                    columna = {TTipo::Dato, numeroFila};
                }
            }
        } else if (nombre == QLatin1StringView("QVN_Precio"))
            columna.Tipo = TTipo::Precio;
        else if (nombre == QLatin1StringView("QVN_Fechada"))
            columna.Tipo = TTipo::Fechada;
        else if (nombre == QLatin1StringView("QVN_GC"))
            columna.Tipo = Grupos.ClienteDado ? TTipo::Omitida : TTipo::GrupoCliente;
        else if (nombre == QLatin1StringView("QVN_GA"))
            columna.Tipo = Grupos.ArticuloDado ? TTipo::Omitida : TTipo::GrupoArticulo;
        else if (const auto clave = std::find(std::begin(claves), std::end(claves), nombre);
                 clave != std::end(claves)) {
            numeroFila = int(clave - std::begin(claves));
            columna = {TTipo::Fila, numeroFila};
            ++filas;
        }
        P.Columnas.push_back(columna);
    }
    for (size_t i = 0; i < P.Nombres.size(); ++i)
        P.Nombres[i] = std::make_shared<const QStringList>(guardadas[i]);
    // Every row's part met, each with its columns (those joined).
    const bool unida[] = {!Grupos.FilaArticuloDada, !Grupos.FilaClienteDada, !Grupos.TerminosGrupoDados, true,
                          !Grupos.SinBandasGrupo,   !Grupos.SinBandasCliente};
    bool completa = !Reducida && filas == Textos + int(std::count(std::begin(unida), std::end(unida), true));
    for (size_t i = 0; i < std::size(unida); ++i)
        completa = completa && (!unida[i] || !columnas[i].isEmpty());
    if (!completa)
        return;
    const auto lista = [&](int Fila) {
        QStringList nombres = columnas[Fila];
        std::sort(nombres.begin(), nombres.end());
        for (QString &nombre : nombres)
            nombre = alias[Fila] + u'[' + nombre + u']';
        return nombres.join(u", ");
    };
    P.TextoReducido = SentenciaConjunta({lista(0), lista(1), lista(2), lista(3), lista(4), lista(5)}, Grupos, Textos);
}

// The rows of SentenciaConjunta, run with its values, into Lecturas; false, with Lecturas empty, when it fails (a table
// or column missing, as on a database made before one was added): the layers then read row by row as before. With
// Sentencias (a TPreciosDocumento's), the statement of each text is prepared and learnt once and run again for each
// line. A row found keeps the columns ConocerColumnas keeps; the others are never asked for. The first run on a
// database reads every column and learns from their names the statement that reads only those. The article's
// row given (FilaArticuloDada), and the groups and the customer's row Compartido gives, are taken as read.
bool LecturaConjunta(sql::Connection &Enlace, const sql::SchemaVersion &Esquema, const TGruposConjunta &Grupos,
                     const TValoresNombrados &Valores, const QString &Campos, const QList<TNombre> &Lista,
                     const TClientePrecios &Compartido, const TFila *FilaArticulo,
                     QHash<QString, std::shared_ptr<TConjuntaPreparada>> *Sentencias, TLecturas &Lecturas)
{
    using TTipo = TConjuntaPreparada::TTipo;
    // Each way of finding the groups has its own text. Built at every line: the ways as one character after the
    // names, in one piece.
    const char16_t forma =
        u'A' + char16_t(Grupos.ClienteDado | Grupos.ArticuloDado << 1 | Grupos.FilaClienteDada << 2 |
                        Grupos.TerminosGrupoDados << 3 | Grupos.SinBandasGrupo << 4 | Grupos.SinBandasCliente << 5 |
                        Grupos.SinTextos << 6 | Grupos.FilaArticuloDada << 7);
    const bool textos = PedidosLista(Lista).Textos && !Grupos.SinTextos;
    const QString clave = Campos + u'|' + QChar(forma);
    // What a failed read left is never taken: the layers then read row by row.
    const auto fallida = [&Lecturas] {
        Lecturas = TLecturas();
        return false;
    };
    try {
        // The statement kept for the key, found by it and not by its text of a few thousand characters: the
        // reduced one while the schema's version it was learnt at stays; the whole one until a reduced text
        // is learnt.
        std::shared_ptr<TConjuntaPreparada> p = Sentencias ? Sentencias->value(clave) : nullptr;
        if (!p || !p->Reducida || p->Version != Esquema.version) {
            const QString reducida = ConjuntasReducidas().Texto(Esquema, clave).value_or(QString());
            if (!p || p->Reducida || !reducida.isEmpty()) {
                p = std::make_shared<TConjuntaPreparada>();
                p->Sentencia = Enlace.Prepare(reducida.isEmpty() ? SentenciaConjunta({}, Grupos, textos) : reducida,
                                              {.oneStatement = true});
                p->Reducida = !reducida.isEmpty();
                p->Version = Esquema.version;
                for (const QString &nombre : p->Sentencia->ParameterNames())
                    p->Parametros << LugarValor(Valores, nombre);
                if (Sentencias)
                    Sentencias->insert(clave, p);
            }
        }
        sql::Statement &s = *p->Sentencia;
        // Bound by place: the statement's names are those of Valores, as written.
        const QStringList parametros = s.ParameterNames();
        for (int i = 0; i < parametros.size(); ++i) {
            int lugar = p->Parametros.value(i, -1);
            if (lugar < 0 || lugar >= Valores.size() || Valores[lugar].first != parametros[i])
                lugar = LugarValor(Valores, parametros[i]);
            if (lugar >= 0)
                s.Bind(i, Valores[lugar].second);
        }
        s.Execute();
        // A kept statement lets go of its read once its row is taken.
        const auto terminar = OnScopeExit([&s, Sentencias] {
            if (Sentencias)
                sql::EndRead(s);
        });
        if (!s.Next())
            return fallida();
        // Learnt at the first run, and again when the schema changed under the statement: what "A.*" names.
        if (std::ssize(p->Columnas) != s.ColumnCount() || p->Version != Esquema.version) {
            ConocerColumnas(*p, Grupos, Lista, textos, p->Reducida);
            p->Version = Esquema.version;
        }
        std::optional<TFila> *const filas[] = {&Lecturas.Articulo,       &Lecturas.Cliente,    &Lecturas.Grupo,
                                               &Lecturas.Especificacion, &Lecturas.BandaGrupo, &Lecturas.BandaCliente,
                                               &Lecturas.Textos};
        QVariantList *valores = nullptr;
        QString grupoCliente, grupoArticulo;
        for (int i = 0; i < int(p->Columnas.size()); ++i) {
            const TConjuntaPreparada::TColumna columna = p->Columnas[size_t(i)];
            switch (columna.Tipo) {
            case TTipo::Dato:
                if (valores)
                    valores->append(s.Value(i));
                break;
            case TTipo::Fila: {
                std::optional<TFila> &fila = *filas[columna.Fila];
                const std::shared_ptr<const QStringList> &nombres = p->Nombres[size_t(columna.Fila)];
                valores = nullptr;
                if (s.Value(i).isNull())
                    fila.emplace();
                else {
                    fila.emplace(nombres, QVariantList());
                    fila->Valores.reserve(nombres->size());
                    valores = &fila->Valores;
                }
                break;
            }
            case TTipo::Precio:
                Lecturas.Precio = s.Value(i);
                break;
            case TTipo::Fechada:
                Lecturas.Fechada = s.Value(i);
                break;
            case TTipo::GrupoCliente:
                grupoCliente = s.Value(i).toString();
                break;
            case TTipo::GrupoArticulo:
                grupoArticulo = s.Value(i).toString();
                break;
            case TTipo::Omitida:
                break;
            }
        }
        // A group given is what its column would give back: the value bound.
        if (Compartido.GrupoCliente)
            grupoCliente = *Compartido.GrupoCliente;
        if (Compartido.GrupoArticulo)
            grupoArticulo = *Compartido.GrupoArticulo;
        Lecturas.Grupos = {grupoCliente, grupoArticulo};
        if (Compartido.FilaCliente) {
            Lecturas.Cliente = *Compartido.FilaCliente;
            Lecturas.DtosCliente = Compartido.DtosCliente;
        }
        if (Grupos.FilaArticuloDada && FilaArticulo)
            Lecturas.Articulo = *FilaArticulo;
        if (!p->TextoReducido.isEmpty())
            ConjuntasReducidas().Guardar(Esquema, clave, p->TextoReducido);
    } catch (const std::exception &) {
        return fallida();
    }
    return true;
}

// The module's readers of one row and of one value.
struct TLector
{
    std::function<QVariantMap(const QString &, const QVariantList &)> Fila;
    std::function<QVariant(const QString &, const QVariantList &)> Escalar;
};

// The rate a customer's prices are read at, looked up only when a price is: rate 1 without customer.
int TarifaPrecio(const TFila &Cliente)
{
    return Cliente.isEmpty() ? 1 : Columna(Cliente, QStringLiteral("Tarifa")).toInt();
}

// The three layers (MirarEspecificacionCliente) through the module's readers, keeping in Lecturas what
// the price of a quantity on a date reads again; Lista holds the names of Campos.
QVariant Especificacion(const TLector &L, int CodigoCliente, const QString &CodigoArticulo, const QString &Campos,
                        const QList<TNombre> &Lista, TLecturas &Lecturas)
{
    std::optional<TFila> articuloLeido, idiomaLeido, grupoLeido;
    const TFila &articulo = FilaGuardada(Lecturas.Articulo, articuloLeido, [&] {
        return L.Fila(QStringLiteral("SELECT * FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo});
    });
    if (articulo.isEmpty())
        return {};
    if (!Lecturas.Cliente)
        Lecturas.Cliente = L.Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente});
    const TFila &cliente = *Lecturas.Cliente;
    const bool hayCliente = !cliente.isEmpty();
    const TPedidosLista pedidos = PedidosLista(Lista);
    // The customer's language gives the texts, when a text is asked for; the joint read's serve any list, as
    // only a text's name takes from them.
    const TFila &idioma =
        hayCliente && Lecturas.Textos
            ? *Lecturas.Textos
            : idiomaLeido.emplace(
                  !hayCliente || !pedidos.Textos
                      ? TFila()
                      : L.Fila(QStringLiteral("SELECT Descripcion, DescripcionAmpliada FROM DESARTIC WHERE "
                                              "CodigoArticulo = ? AND Idioma = ?"),
                               {CodigoArticulo, Columna(cliente, QStringLiteral("Idioma")).toString()}));

    const QList<qsizetype> *const lugares = LugaresFila(articulo, Lista);
    // The article's or the customer's discounts, by the general priority; worked out only when one is asked for.
    std::optional<std::array<Decimal, 3>> dtosLinea;
    const auto dtos = [&]() -> const std::array<Decimal, 3> & {
        if (dtosLinea)
            return *dtosLinea;
        const auto delCliente = [&] { return Lecturas.DtosCliente ? *Lecturas.DtosCliente : DescuentosFila(cliente); };
        const auto nulos = [](const std::array<Decimal, 3> &d) {
            return d[0].IsZero() && d[1].IsZero() && d[2].IsZero();
        };
        const bool prioridadCliente =
            ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("PrioridadDtosLineaVenta")) == u"Cliente";
        if (prioridadCliente) {
            if (hayCliente)
                dtosLinea = delCliente();
            if (!hayCliente || nulos(*dtosLinea))
                dtosLinea = DescuentosFila(articulo, lugares ? lugares->constData() + Lista.size() : nullptr);
        } else {
            dtosLinea = DescuentosFila(articulo, lugares ? lugares->constData() + Lista.size() : nullptr);
            if (nulos(*dtosLinea) && hayCliente)
                dtosLinea = delCliente();
        }
        return *dtosLinea;
    };

    QVariantList r;
    r.reserve(Lista.size());
    for (qsizetype i = 0; i < Lista.size(); ++i) {
        const TNombre &n = Lista[i];
        const TPedidosLista::TPedido pedido = pedidos.Pedidos[i];
        if (pedido == TPedidosLista::Precio)
            r << Numero(Lecturas.Precio ? *Lecturas.Precio
                                        : L.Escalar(QStringLiteral("SELECT Precio FROM TARIFA WHERE CodigoArticulo = "
                                                                   "? AND NumeroTarifa = ?"),
                                                    {CodigoArticulo, TarifaPrecio(cliente)}))
                     .ToVariant();
        else if (pedido == TPedidosLista::Tarifa)
            r << (hayCliente ? Columna(cliente, QStringLiteral("Tarifa")).toInt() : 0);
        else if (pedido >= TPedidosLista::Dto1 && pedido <= TPedidosLista::Dto3)
            r << dtos()[size_t(pedido - TPedidosLista::Dto1)].ToVariant();
        else if (!idioma.isEmpty() && pedido == TPedidosLista::Texto)
            r << ValorConClave(Columna(idioma, n.Campo).toString(), n.Clave);
        else {
            const qsizetype lugar = lugares ? (*lugares)[i] : -1;
            bool existe = lugar >= 0;
            const QVariant valor = !lugares ? Columna(articulo, n.Campo, &existe) : articulo.Valores.value(lugar);
            r << (existe ? ValorConClave(valor.isNull() ? QVariant(QString()) : valor, n.Clave) : QVariant());
        }
    }

    // A layer that cannot be read keeps what the earlier ones gave.
    try {
        if (ModuloDatos) {
            if (!Lecturas.Grupos)
                Lecturas.Grupos = GruposAnalisis(CodigoCliente, CodigoArticulo);
            const auto &[grupoCliente, grupoArticulo] = *Lecturas.Grupos;
            const TFila &grupo = FilaGuardada(Lecturas.Grupo, grupoLeido, [&] {
                return L.Fila(QStringLiteral("SELECT * FROM GACLIART WHERE GrupoAnalisisCliente = ? AND "
                                             "GrupoAnalisisArticulo = ?"),
                              {grupoCliente, grupoArticulo});
            });
            // An empty row lays nothing (Superponer): its rules are not worked out.
            if (!grupo.isEmpty()) {
                const bool precioGrupo = !EsCero(Numero(Columna(grupo, QStringLiteral("PrecioVenta"))));
                Superponer(r, Lista, grupo,
                           {.Omitido = QStringLiteral("CodigoEAN"), .Descuentos = [&](const QString &Campo) {
                                return precioGrupo && Campos.contains(u"PrecioVenta", Qt::CaseInsensitive)
                                           ? std::optional(Columna(grupo, Campo))
                                           : std::nullopt;
                            }});
            }
        }
    } catch (const std::exception &) {
    }
    try {
        if (!Lecturas.Especificacion)
            Lecturas.Especificacion =
                L.Fila(QStringLiteral("SELECT * FROM CLIEARTI WHERE CodigoCliente = ? AND CodigoArticulo = ?"),
                       {CodigoCliente, CodigoArticulo});
        const TFila &especificacion = *Lecturas.Especificacion;
        if (especificacion.isEmpty()) // lays nothing either
            return r;
        bool algunValor = false;
        // The price and the three discounts, the first names of ListaRango.
        for (int i = 0; i < 4; ++i)
            algunValor = algunValor || !EsCero(Numero(Columna(especificacion, NombresRango()[i].Campo)));
        const bool neto = Columna(especificacion, QStringLiteral("EsPrecioNeto")).toString().trimmed() == u"SI";
        Superponer(r, Lista, especificacion,
                   {.Omitido = QStringLiteral("CodigoEAN"), .Descuentos = [&](const QString &Campo) {
                        if (!algunValor)
                            return std::optional<QVariant>();
                        return std::optional(neto ? Decimal().ToVariant() : Columna(especificacion, Campo));
                    }});
    } catch (const std::exception &) {
    }
    return r;
}

} // namespace

QVariant TMDAlmacen::MirarEspecificacionCliente(int CodigoCliente, const QString &CodigoArticulo, const QString &Campos)
{
    if (MetodoExtImplementado(QStringLiteral("MirarEspecificacionCliente")) && MDAlmacenExt)
        return MDAlmacenExt->MirarEspecificacionCliente(CodigoCliente, CodigoArticulo, Campos);
    TLecturas lecturas;
    return Especificacion({[](const QString &S, const QVariantList &V) { return bd::Fila(S, V, bd::SiHayTabla()); },
                           [this](const QString &S, const QVariantList &V) { return bd::Valor(S, V, *Enlace()); }},
                          CodigoCliente, CodigoArticulo, Campos, NombresCampos(Campos), lecturas);
}

QVariant TMDAlmacen::MirarEspecificacionRangoCliente(int CodigoCliente, const QString &CodigoArticulo,
                                                     const QDateTime &Fecha, const Decimal &Cantidad,
                                                     const Decimal &Cambio)
{
    QVariant terminos;
    return MirarEspecificacionRangoCliente(CodigoCliente, CodigoArticulo, Fecha, Cantidad, Cambio, {}, terminos);
}

QString TMDAlmacen::ColumnasArticuloPrecio(const QString &Campos, const QString &Propias)
{
    if (!precios_)
        return {};
    const auto it = precios_->ColumnasArticulo.find(Campos);
    if (it == precios_->ColumnasArticulo.end())
        return {};
    if (!it->ConPropias || it->Propias != Propias) {
        const QStringList propias = NombresColumnas(Propias);
        it->Texto.clear();
        for (const QString &nombre : *it->Nombres)
            if (LugarColumna(propias, nombre) < 0)
                it->Texto += QStringLiteral(", [") + nombre + u']';
        it->Propias = Propias;
        it->ConPropias = true;
    }
    return it->Texto;
}

QVariant TMDAlmacen::MirarEspecificacionRangoCliente(int CodigoCliente, const QString &CodigoArticulo,
                                                     const QDateTime &Fecha, const Decimal &Cantidad,
                                                     const Decimal &Cambio, const QString &Campos, QVariant &Terminos,
                                                     const TArticuloLeido *Articulo)
{
    if (MetodoExtImplementado(QStringLiteral("MirarEspecificacionRangoCliente")) && MDAlmacenExt) {
        if (!Campos.isEmpty())
            Terminos = MirarEspecificacionCliente(CodigoCliente, CodigoArticulo, Campos);
        return MDAlmacenExt->MirarEspecificacionRangoCliente(CodigoCliente, CodigoArticulo, Fecha, Cantidad, Cambio);
    }
    // Bands and dated rates are kept by day, both ends included: a line of
    // 31/03 at 10:30 is inside a band ending 31/03. The customer's own rate
    // (rate 1 without customer) gives the dated price, never another rate's.
    const auto [dia, diaSiguiente] = DiaYSiguiente(Fecha.date());
    const QVariant cantidad = Cantidad.ToVariant();
    // The customer's row, its terms and the groups the layers read serve here too, unless another
    // implementation gave the layers; with the module's own layers every row is read in one statement.
    const bool capasExternas = MetodoExtImplementado(QStringLiteral("MirarEspecificacionCliente")) && MDAlmacenExt;
    const QList<TNombre> nombres = capasExternas ? QList<TNombre>() : NombresCampos(Campos);
    TLecturas lecturas;
    if (!capasExternas && ModuloDatos) {
        const std::shared_ptr<const TClientePrecios> compartido = ClientePrecios(CodigoCliente);
        if (!compartido->Todas) {
            const std::optional<QString> &grupoCliente = compartido->GrupoCliente,
                                         &grupoArticulo = compartido->GrupoArticulo;
            const std::optional<QVariantMap> &filaCliente = compartido->FilaCliente;
            // The article's row its code's lookup read is taken when it holds every column the layers read of
            // it at the schema's version now: they then find in it what they would have read.
            const std::shared_ptr<sql::Connection> enlace = Enlace();
            const sql::SchemaVersion esquema = sql::SchemaVersionOf(*enlace);
            TPreciosAbiertos::TColumnasArticulo *columnasArticulo = nullptr;
            if (precios_ && esquema.version >= 0)
                if (const auto it = precios_->ColumnasArticulo.find(Campos);
                    it != precios_->ColumnasArticulo.end() && it->Version == esquema.version)
                    columnasArticulo = &*it;
            std::optional<TFila> filaArticulo;
            if (Articulo && columnasArticulo && Articulo->Codigo == CodigoArticulo) {
                TPreciosAbiertos::TColumnasArticulo &c = *columnasArticulo;
                // Where each column is among those read, learnt once for the lookup's list (none when one
                // is missing).
                if (!c.ConLectura || c.Lectura != Articulo->Columnas) {
                    const QStringList leidas = NombresColumnas(Articulo->Columnas);
                    c.Lugares.clear();
                    c.Leidas = leidas.size();
                    for (const QString &nombre : *c.Nombres)
                        c.Lugares << LugarColumna(leidas, nombre);
                    if (c.Lugares.contains(-1))
                        c.Lugares.clear();
                    c.Lectura = Articulo->Columnas;
                    c.ConLectura = true;
                }
                if (!c.Lugares.isEmpty() && Articulo->Valores.size() == c.Leidas) {
                    QVariantList valores;
                    valores.reserve(c.Lugares.size());
                    for (const qsizetype lugar : std::as_const(c.Lugares))
                        valores << Articulo->Valores[lugar];
                    filaArticulo.emplace(c.Nombres, std::move(valores));
                }
            }
            const TGruposConjunta grupos{grupoCliente.has_value(),
                                         grupoArticulo.has_value(),
                                         filaCliente.has_value(),
                                         compartido->TerminosGrupo.has_value(),
                                         compartido->TerminosGrupo && !compartido->ConBandasGrupo,
                                         compartido->SinBandasCliente,
                                         compartido->SinTextos,
                                         filaArticulo.has_value()};
            // Each value bound once, by name (SentenciaConjunta).
            TValoresNombrados valores;
            valores.reserve(13);
            ValoresGrupo(valores, GrupoDelCliente, QStringLiteral("CLIENTE"),
                         grupoCliente ? QString() : QString::number(CodigoCliente), compartido->CategoriaCliente,
                         grupoCliente);
            ValoresGrupo(valores, GrupoDelArticulo, QStringLiteral("ARTICULO"), CodigoArticulo,
                         compartido->CategoriaArticulo, grupoArticulo);
            valores.append({QStringLiteral("Articulo"), CodigoArticulo});
            valores.append({QStringLiteral("Cliente"), CodigoCliente});
            valores.append({QStringLiteral("Dia"), dia});
            valores.append({QStringLiteral("DiaSiguiente"), diaSiguiente});
            valores.append({QStringLiteral("Cantidad"), cantidad});
            valores.append(compartido->ValoresFila);
            if (LecturaConjunta(*enlace, esquema, grupos, valores, Campos, nombres, *compartido,
                                filaArticulo ? &*filaArticulo : nullptr, precios_ ? &precios_->Sentencias : nullptr,
                                lecturas)) {
                // Learnt from the article found by the joint statement: the columns the layers read of those it
                // kept (the first one it keeps only to find the row).
                if (precios_ && !columnasArticulo && esquema.version >= 0 && lecturas.Articulo &&
                    lecturas.Articulo->Nombres) {
                    QStringList leidas;
                    for (const QString &nombre : *lecturas.Articulo->Nombres)
                        if (LeenLasCapas(nombres, nombre))
                            leidas << nombre;
                    if (!leidas.isEmpty()) {
                        // In one order whichever text the row came from (the whole one names the table's order,
                        // the learnt one its own): the code lookup's text is then the same at every document.
                        leidas.sort(Qt::CaseInsensitive);
                        TPreciosAbiertos::TColumnasArticulo c;
                        c.Nombres = std::make_shared<const QStringList>(std::move(leidas));
                        c.Version = esquema.version;
                        precios_->ColumnasArticulo.insert(Campos, std::move(c));
                    }
                }
                if (compartido->TerminosGrupo) {
                    lecturas.Grupo = *compartido->TerminosGrupo;
                    if (!compartido->ConBandasGrupo)
                        lecturas.BandaGrupo.emplace();
                }
                if (grupos.SinBandasCliente)
                    lecturas.BandaCliente.emplace();
                if (grupos.SinTextos)
                    lecturas.Textos.emplace();
            }
        }
    }
    const TLector lector{[](const QString &S, const QVariantList &V) { return bd::Fila(S, V, bd::SiHayTabla()); },
                         [this](const QString &S, const QVariantList &V) { return bd::Valor(S, V, *Enlace()); }};
    if (!Campos.isEmpty())
        Terminos = capasExternas ? MirarEspecificacionCliente(CodigoCliente, CodigoArticulo, Campos)
                                 : Especificacion(lector, CodigoCliente, CodigoArticulo, Campos, nombres, lecturas);
    QVariant especificacion =
        capasExternas ? MirarEspecificacionCliente(CodigoCliente, CodigoArticulo, ListaRango)
                      : Especificacion(lector, CodigoCliente, CodigoArticulo, ListaRango, NombresRango(), lecturas);
    if (!especificacion.isValid())
        return {};
    QVariantList r = especificacion.toList();
    // The list alone holds its values then: it is changed below in place, not copied first.
    especificacion.clear();
    const bool monedaOriginal =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("TarifaEnMonedaOriginal")) == u"SI";

    // A zero rate takes the customer's currency's, and 1 when that is 0 too.
    Decimal cambio = Cambio;
    if (cambio.IsZero())
        cambio = Numero(bd::Fila(QStringLiteral("SELECT M.Cambio FROM CLIENTE C, MONEDA M WHERE C.Codigo = ? AND "
                                                "M.Codigo = C.CodigoMoneda"),
                                 {CodigoCliente}, bd::SiHayTabla())
                            .value(QStringLiteral("Cambio")));
    if (cambio.IsZero())
        cambio = Decimal(1);

    std::optional<TFila> clienteLeido, terminosLeidos, bandaLeida;
    const TFila &cliente = FilaGuardada(lecturas.Cliente, clienteLeido, [&] {
        return bd::Fila(QStringLiteral("SELECT Tarifa FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente},
                        bd::SiHayTabla());
    });
    const TFila &terminos = FilaGuardada(lecturas.Especificacion, terminosLeidos, [&] {
        return bd::Fila(
            QStringLiteral("SELECT EsPrecioNeto FROM CLIEARTI WHERE CodigoCliente = ? AND CodigoArticulo = ?"),
            {CodigoCliente, CodigoArticulo}, bd::SiHayTabla());
    });
    if (Columna(terminos, QStringLiteral("EsPrecioNeto")).toString().trimmed() == u"SI") {
        if (!monedaOriginal)
            r[0] = AlCambio(Numero(r[0]), cambio).ToVariant();
        return r;
    }

    try {
        const Decimal fechada =
            Numero(lecturas.Fechada
                       ? *lecturas.Fechada
                       : bd::Valor(QStringLiteral(
                                       "SELECT Precio FROM TARIFA WHERE CodigoArticulo = ? AND NumeroTarifa = ? AND "
                                       "DesdeFecha < ? AND HastaFecha >= ?"),
                                   {CodigoArticulo, TarifaPrecio(cliente), diaSiguiente, dia}, *Enlace()));
        if (!fechada.IsZero())
            r[0] = fechada.ToVariant();
    } catch (const std::exception &) {
    }

    const QString enRango = QStringLiteral(" AND DesdeFecha < ? AND HastaFecha >= ? AND DesdeCantidad <= ? AND "
                                           "HastaCantidad >= ? ORDER BY Linea DESC");
    try {
        if (ModuloDatos) {
            const auto [grupoCliente, grupoArticulo] =
                lecturas.Grupos ? *lecturas.Grupos : GruposAnalisis(CodigoCliente, CodigoArticulo);
            AplicarBanda(r, FilaGuardada(lecturas.BandaGrupo, bandaLeida, [&] {
                             return bd::Fila(
                                 QStringLiteral("SELECT TOP 1 * FROM GACLIARR WHERE GrupoAnalisisCliente = ? "
                                                "AND GrupoAnalisisArticulo = ?") +
                                     enRango,
                                 {grupoCliente, grupoArticulo, diaSiguiente, dia, cantidad, cantidad},
                                 bd::SiHayTabla());
                         }));
        }
    } catch (const std::exception &) {
    }
    try {
        AplicarBanda(r, FilaGuardada(lecturas.BandaCliente, bandaLeida, [&] {
                         return bd::Fila(QStringLiteral("SELECT TOP 1 * FROM CLIEARTR WHERE CodigoCliente = ? AND "
                                                        "CodigoArticulo = ?") +
                                             enRango,
                                         {CodigoCliente, CodigoArticulo, diaSiguiente, dia, cantidad, cantidad},
                                         bd::SiHayTabla());
                     }));
    } catch (const std::exception &) {
    }

    const int numeroDtos =
        ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("NumeroDtosLineaVenta")).toInt() : 3;
    if (numeroDtos == 1)
        r[2] = r[3] = Decimal().ToVariant();
    else if (numeroDtos == 2)
        r[3] = Decimal().ToVariant();
    if (!monedaOriginal)
        r[0] = AlCambio(Numero(r[0]), cambio).ToVariant();
    return r;
}

std::optional<QString> TMDAlmacen::GrupoClienteAbierto(int CodigoCliente, const QString &Categoria)
{
    if (!precios_)
        return std::nullopt;
    // Read as the joint statement reads it.
    return LeidoUnaVez(precios_->GruposCliente, {Categoria, CodigoCliente}, [&] {
        return bd::Valor(QStringLiteral("SELECT ") + GrupoDelDato(QStringLiteral("Cliente")),
                         {NombreTablaOriginal(QStringLiteral("CLIENTE")), QString::number(CodigoCliente), Categoria},
                         *Enlace())
            .toString();
    });
}

std::optional<TMDAlmacen::TTerminosGrupo> TMDAlmacen::TerminosGrupoAbiertos(const QString &GrupoCliente,
                                                                            const QString &GrupoArticulo)
{
    if (!precios_)
        return std::nullopt;
    // Read as the layers read them.
    return LeidoUnaVez(precios_->TerminosGrupos, {GrupoCliente, GrupoArticulo}, [&] {
        TTerminosGrupo terminos;
        terminos.Terminos = bd::Fila(QStringLiteral("SELECT * FROM GACLIART WHERE GrupoAnalisisCliente = ? AND "
                                                    "GrupoAnalisisArticulo = ?"),
                                     {GrupoCliente, GrupoArticulo}, bd::SiHayTabla());
        terminos.ConBandas = bd::Valor(QStringLiteral("SELECT TOP 1 1 FROM GACLIARR WHERE GrupoAnalisisCliente = ? AND "
                                                      "GrupoAnalisisArticulo = ?"),
                                       {GrupoCliente, GrupoArticulo}, *Enlace())
                                 .isValid();
        return terminos;
    });
}

std::shared_ptr<const TClientePrecios> TMDAlmacen::ClientePrecios(int CodigoCliente)
{
    if (precios_)
        if (const auto it = precios_->ClientesPrecio.constFind(CodigoCliente); it != precios_->ClientesPrecio.cend())
            return *it;
    auto c = std::make_shared<TClientePrecios>();
    c->CategoriaCliente = CategoriaPorDefecto(QStringLiteral("Cliente"));
    c->CategoriaArticulo = CategoriaPorDefecto(QStringLiteral("Articulo"));
    // "Todas" asks GrupoAnalisisDelDato for every group of the row: that reading stays its own.
    c->Todas = c->CategoriaCliente == u"Todas" || c->CategoriaArticulo == u"Todas";
    // Each reading that failed is tried again at the next line: what it was part of is not kept.
    bool leido = true;
    if (!c->Todas) {
        c->GrupoCliente = GrupoClienteAbierto(CodigoCliente, c->CategoriaCliente);
        // No group in the articles' category: every article's is empty.
        if (precios_ && !CategoriaConGrupos(c->CategoriaArticulo))
            c->GrupoArticulo = QString();
        c->FilaCliente = ClienteAbierto(CodigoCliente);
        if (c->FilaCliente) {
            const QVariantMap &fila = *c->FilaCliente;
            c->DtosCliente = DescuentosFila(fila);
            ValoresFilaCliente(c->ValoresFila, fila);
            c->SinBandasCliente = !fila.value(ConBandasCliente, true).toBool();
            c->SinTextos = !fila.value(ConTextosIdioma, true).toBool();
        }
        // Both groups known: their terms and whether they have a band are the document's too.
        if (c->GrupoCliente && c->GrupoArticulo) {
            const std::optional<TTerminosGrupo> terminos = TerminosGrupoAbiertos(*c->GrupoCliente, *c->GrupoArticulo);
            if (terminos) {
                c->TerminosGrupo = terminos->Terminos;
                c->ConBandasGrupo = terminos->ConBandas;
            }
            leido = terminos.has_value();
        }
        leido = leido && c->GrupoCliente && c->FilaCliente;
    }
    if (precios_ && leido)
        precios_->ClientesPrecio.insert(CodigoCliente, c);
    return c;
}

QString TMDAlmacen::CategoriaPorDefecto(const QString &Perfil)
{
    if (!precios_)
        return ModuloDatos->CategoriaGrupoPorDefecto(Perfil);
    auto it = precios_->CategoriasPorDefecto.constFind(Perfil);
    if (it == precios_->CategoriasPorDefecto.cend())
        it = precios_->CategoriasPorDefecto.insert(Perfil, ModuloDatos->CategoriaGrupoPorDefecto(Perfil));
    return *it;
}

std::optional<QVariantMap> TMDAlmacen::ClienteAbierto(int CodigoCliente)
{
    if (!precios_)
        return std::nullopt;
    // The layers read nothing else of it: a customer's row holds many more columns, each looked up by name.
    // With whether it has any band and its language any text, when that can be read: the lines of a customer
    // without them join neither. Neither is written while a document is priced.
    return LeidoUnaVez(precios_->Clientes, CodigoCliente, [&] {
        QVariantMap cliente = bd::Fila(
            QStringLiteral("SELECT Tarifa, Idioma, DtoLinea1, DtoLinea2, DtoLinea3 FROM CLIENTE WHERE Codigo = ?"),
            {CodigoCliente}, bd::SiHayTabla());
        if (cliente.isEmpty())
            return cliente;
        try {
            cliente.insert(ConBandasCliente,
                           bd::Valor(QStringLiteral("SELECT TOP 1 1 FROM CLIEARTR WHERE CodigoCliente = ?"),
                                     {CodigoCliente}, *Enlace())
                               .isValid());
            cliente.insert(ConTextosIdioma,
                           bd::Valor(QStringLiteral("SELECT TOP 1 1 FROM DESARTIC WHERE Idioma = ?"),
                                     {Columna(cliente, QStringLiteral("Idioma")).toString()}, *Enlace())
                               .isValid());
        } catch (const std::exception &) {
        }
        return cliente;
    });
}

bool TMDAlmacen::CategoriaConGrupos(const QString &Categoria)
{
    if (const auto it = precios_->CategoriasConGrupos.constFind(Categoria); it != precios_->CategoriasConGrupos.cend())
        return *it;
    bool con = true;
    try {
        con = bd::Valor(QStringLiteral("SELECT TOP 1 1 FROM GRANALIS WHERE CategoriaGrupo = ?"), {Categoria}, *Enlace())
                  .isValid();
    } catch (const std::exception &) {
    }
    precios_->CategoriasConGrupos.insert(Categoria, con);
    return con;
}

} // namespace qvn
