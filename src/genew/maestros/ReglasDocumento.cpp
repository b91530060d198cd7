#include "ReglasDocumento.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>

#include <algorithm>
#include <string_view>

namespace qvn {

TReglasDocumento::TReglasDocumento(TQVNTable *Cabecera_, TQVNTable *Lineas_) : Cabecera(Cabecera_), Lineas(Lineas_)
{}

TReglasDocumento::~TReglasDocumento() = default;

bool TReglasDocumento::NumeroDeSerie(const QString &, int &)
{
    MensajeAviso(QStringLiteral("¡ No existe la Serie !"));
    return false;
}

bool TReglasDocumento::NumeroSerieDocumento(const QString &Codigo, const std::function<int(int Serie)> &Nuevo,
                                            int &Numero, int &FormaPago, QString &ModalidadIVA)
{
    bool entero = false;
    const int serie = Codigo.trimmed().toInt(&entero);
    const QVariantMap fila =
        entero ? bd::Fila(QStringLiteral("SELECT Codigo, FormaPago, ModalidadIVA FROM SERIE WHERE Codigo = ?"), {serie})
               : QVariantMap();
    Numero = fila.isEmpty() || !Nuevo ? -1 : Nuevo(serie);
    if (Numero == -1) {
        // A series that exists but gives no number has used its last one.
        MensajeAviso(fila.isEmpty() ? QStringLiteral("¡ No existe la Serie !")
                                    : QStringLiteral("¡La serie ha agotado su numeración!"));
        return false;
    }
    FormaPago = fila.value(QStringLiteral("FormaPago")).toInt();
    ModalidadIVA = fila.value(QStringLiteral("ModalidadIVA")).toString().trimmed();
    return true;
}

bool TReglasDocumento::DefectosCliente(int, bool)
{
    return true;
}

bool TReglasDocumento::ValidacionLinea(const QString &)
{
    return true;
}

namespace {

// The place of a name among places (a power of two of them, never all taken): its own, else the first free one
// from where its hash points.
template <typename TLugar> TLugar &LugarNombre(std::vector<TLugar> &Lugares, std::size_t Hash, std::string_view Nombre)
{
    const std::size_t mascara = Lugares.size() - 1;
    std::size_t i = Hash & mascara;
    while (Lugares[i].Campo && (Lugares[i].Hash != Hash || Lugares[i].Texto != Nombre))
        i = (i + 1) & mascara;
    return Lugares[i];
}

} // namespace

TField *TReglasDocumento::Campo(const TQVNTable &Tabla, TCamposHallados &Hallados, const char *Nombre)
{
    // The rules name the fields many times for each line: the field a name found serves again while the
    // table holds it at the same place under that name (an opening may make its fields anew). The name kept
    // shares the field's own storage until the field is named anew, and a text in that storage is that name.
    // The name's length and hash in one pass over it (FNV-1a): the names are short, and a general hash
    // costs more than the rest of the look-up.
    std::size_t hash = 14695981039346656037ULL;
    const char *fin = Nombre;
    for (; *fin; ++fin)
        hash = (hash ^ static_cast<unsigned char>(*fin)) * 1099511628211ULL;
    const std::string_view nombre(Nombre, std::size_t(fin - Nombre));
    std::vector<TCampoHallado> &lugares = Hallados.Lugares;
    if (!lugares.empty()) {
        const TCampoHallado &c = LugarNombre(lugares, hash, nombre);
        if (c.Campo && c.Posicion < Tabla.FieldCount() && Tabla.Fields(c.Posicion) == c.Campo) {
            const QString &propio = c.Campo->FieldName();
            if ((propio.constData() == c.Nombre.constData() && propio.size() == c.Nombre.size()) || propio == c.Nombre)
                return c.Campo;
        }
    }
    TField *campo = Tabla.FieldByName(QString::fromUtf8(nombre.data(), qsizetype(nombre.size())));
    const std::vector<TField *> &campos = Tabla.FieldList();
    if (2 * (Hallados.Usados + 1) > qsizetype(lugares.size())) {
        std::vector<TCampoHallado> mayor(lugares.empty() ? 64 : 2 * lugares.size());
        for (TCampoHallado &c : lugares)
            if (c.Campo)
                LugarNombre(mayor, c.Hash, c.Texto) = std::move(c);
        lugares.swap(mayor);
    }
    TCampoHallado &c = LugarNombre(lugares, hash, nombre);
    if (!c.Campo)
        ++Hallados.Usados;
    c = {std::string(nombre), hash, campo, int(std::find(campos.begin(), campos.end(), campo) - campos.begin()),
         campo->FieldName()};
    return campo;
}

TField *TReglasDocumento::C(const char *Nombre) const
{
    return Campo(*Cabecera, camposCabecera_, Nombre);
}

TField *TReglasDocumento::L(const char *Nombre) const
{
    return Campo(*Lineas, camposLinea_, Nombre);
}

bool TReglasDocumento::LineasEnEdicion() const
{
    const TDataSetState estado = Lineas->State();
    return estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey;
}

bool TReglasDocumento::ValorEnListaColumna(const QString &CampoSeleccionado) const
{
    const auto lista = ListasColumnas.constFind(CampoSeleccionado);
    if (CampoSeleccionado.isEmpty() || lista == ListasColumnas.cend())
        return true;
    const QString texto = Lineas->FieldByName(CampoSeleccionado)->AsString();
    if (lista->second.contains(texto))
        return true;
    MensajeAviso(QStringLiteral("¡ El valor \"") + texto + QStringLiteral("\" de la columna \"") + lista->first +
                 QStringLiteral("\" no es correcto !"));
    return false;
}

} // namespace qvn
