#include <genew/impresos/ConexionesImpreso.h>

#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>

namespace qvn {

namespace {

// The table part of a "Conexion" entry or reference, as the database names it.
QString TablaReal(const QString &Nombre)
{
    return TModuloDatos::NombreTablaReal(Nombre.trimmed());
}

QString TextoDe(const TTablaImpreso &Tabla, int Fila, const QString &Columna)
{
    const int C = Tabla.Columna(Columna.trimmed());
    if (C < 0 || Fila < 0 || Fila >= Tabla.Filas.size())
        return {};
    return Tabla.Filas[Fila][C].toString();
}

// A document reference given as a connection's only key is split into the
// key it stands for ("OF:120/30" is order 120 and, for a key of more than one
// column, its operation 30); nothing when the text is no reference.
QStringList ClaveDeReferencia(const QString &Referencia, int Columnas)
{
    QStringList Partes;
    if (EsReferenciaOF(Referencia))
        Partes =
            Columnas > 1 ? QStringList{QStringLiteral("OF"), QStringLiteral("SEC")} : QStringList{QStringLiteral("OF")};
    else if (EsReferenciaPP(Referencia))
        Partes = {QStringLiteral("PP"), QStringLiteral("LIN")};
    else if (EsReferenciaII(Referencia))
        Partes = {QStringLiteral("II")};
    else if (EsReferenciaOT(Referencia))
        Partes = {QStringLiteral("OT")};
    else if (EsReferenciaUE(Referencia))
        Partes = {QStringLiteral("OT"), QStringLiteral("UE")};
    else if (EsReferenciaUC(Referencia))
        Partes = {QStringLiteral("OT"), QStringLiteral("UC")};
    QStringList Clave;
    for (const QString &Parte : Partes)
        Clave << ParteReferenciaDocumento(Parte, Referencia);
    return Clave;
}

} // namespace

TConexionesImpreso::TConexionesImpreso(const TComposicionImpreso &Composicion) : FComposicion(Composicion)
{
    AbrirTabla = [](const QString &NombreTabla) {
        auto Tabla = std::make_unique<TQVNTable>();
        Tabla->SetDatabaseName(AliasDatabase);
        Tabla->SetTableName(NombreTabla);
        Tabla->Open();
        return Tabla;
    };
}

TConexionesImpreso::~TConexionesImpreso()
{
    Liberar();
}

void TConexionesImpreso::Liberar()
{
    while (!FPool.empty())
        FPool.pop_back();
}

TQVNTable *TConexionesImpreso::TablaConexion(const QString &NombreTabla)
{
    for (const auto &[Nombre, Tabla] : FPool)
        if (Nombre.compare(NombreTabla, Qt::CaseInsensitive) == 0)
            return Tabla.get();
    std::unique_ptr<TQVNTable> Tabla = AbrirTabla(NombreTabla);
    if (!Tabla)
        return nullptr;
    FPool.emplace_back(NombreTabla, std::move(Tabla));
    return FPool.back().second.get();
}

QString TConexionesImpreso::ValorClave(const QString &NombreTabla, QString Especificacion, const TTablaImpreso &Tabla,
                                       int Fila) const
{
    Especificacion = Especificacion.trimmed();
    if (Especificacion.startsWith(QLatin1Char('"')))
        return Especificacion.section(QLatin1Char('"'), 1, 1);
    if (TComposicionImpreso::EsGrupoAnalisis(Especificacion))
        return FComposicion.ValorGrupoAnalisis(Especificacion, Tabla, Fila);
    // The document table's second key joins several columns with "|".
    const QString Union = QStringLiteral("+\"|\"+");
    if (NombreTabla.contains(QLatin1String("DOCUTRON"), Qt::CaseInsensitive) && Especificacion.contains(Union)) {
        QStringList Textos;
        for (const QString &Columna : Especificacion.split(Union))
            Textos << TextoDe(Tabla, Fila, Columna);
        return Textos.join(QLatin1Char('|'));
    }
    return TextoDe(Tabla, Fila, Especificacion);
}

bool TConexionesImpreso::PosicionarTablaConexion(TQVNTable &T, const QString &NombreTabla, const QString &Relacion,
                                                 const TTablaImpreso &Tabla, int Fila)
{
    // The table part must be the table itself (and its relation, when one is named): a connection of
    // CLIENTEPOTENCIAL is not one of CLIENTE, nor one of CLIENTE.ENVIO a plain CLIENTE's.
    bool Encontrado = false;
    for (const QString &Entrada : FComposicion.ListaConexion) {
        const qsizetype Mayor = Entrada.indexOf(QLatin1Char('>'));
        if (Mayor < 0)
            continue;
        const QString Destino = Entrada.left(Mayor);
        if (TablaReal(Destino.section(QLatin1Char('.'), 0, 0)).compare(NombreTabla, Qt::CaseInsensitive) != 0 ||
            Destino.section(QLatin1Char('.'), 1).trimmed().compare(Relacion, Qt::CaseInsensitive) != 0)
            continue;
        const int Columnas = T.IndexFieldCount();
        if (Columnas < 1 || Columnas > 4)
            return false;
        const QStringList Especificaciones = Entrada.mid(Mayor + 1).split(QLatin1Char(';'));
        const QString Primera = Especificaciones.value(0).trimmed();
        const bool SoloPrimera = std::all_of(Especificaciones.cbegin() + 1, Especificaciones.cend(),
                                             [](const QString &E) { return E.trimmed().isEmpty(); }) &&
                                 !Primera.startsWith(QLatin1Char('"')) &&
                                 !TComposicionImpreso::EsGrupoAnalisis(Primera);
        const QStringList Partes =
            SoloPrimera ? ClaveDeReferencia(ValorClave(NombreTabla, Primera, Tabla, Fila), Columnas) : QStringList();
        QVariantList Valores;
        for (int K = 0; K < Columnas; ++K)
            Valores << (K < Partes.size() ? Partes[K]
                                          : ValorClave(NombreTabla, Especificaciones.value(K), Tabla, Fila));
        Encontrado = T.FindKey(Valores);
    }
    return Encontrado;
}

bool TConexionesImpreso::RegistroConexion(const QString &Referencia, const TTablaImpreso &Tabla, int Fila,
                                          TTablaImpreso &Conectado)
{
    const QStringList Partes = Referencia.split(QLatin1Char('.'));
    if (Partes.size() < 2 || Partes.size() > 3)
        return false;
    const QString NombreTabla = TablaReal(Partes.front());
    const QString Relacion = Partes.size() == 3 ? Partes[1].trimmed() : QString();
    try {
        TQVNTable *T = TablaConexion(NombreTabla);
        if (!T || !PosicionarTablaConexion(*T, NombreTabla, Relacion, Tabla, Fila))
            return false;
        const TField *Campo = T->FindField(Partes.back().trimmed());
        if (!Campo)
            return false;
        Conectado = {};
        Conectado.AgregarColumna(Campo->FieldName(), Campo->DataType());
        Conectado.Filas.append({Campo->IsNull() ? QVariant() : Campo->Value()});
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace qvn
