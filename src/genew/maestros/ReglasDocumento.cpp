#include "ReglasDocumento.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>

#include <algorithm>

namespace qvn {

TReglasDocumento::TReglasDocumento(TQVNTable *Cabecera_, TQVNTable *Lineas_) : Cabecera(Cabecera_), Lineas(Lineas_)
{}

TReglasDocumento::~TReglasDocumento() = default;

bool TReglasDocumento::NumeroDeSerie(const QString &, int &)
{
    MensajeAviso(QStringLiteral("¡ No existe la Serie !"));
    return false;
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

// The place of a literal among places (a power of two of them, never all taken): its own, else the first free
// one from where its address's bits, spread over all, point.
template <typename TLugar> TLugar &LugarLiteral(std::vector<TLugar> &Lugares, const char *Nombre)
{
    const std::size_t mascara = Lugares.size() - 1;
    std::size_t i = std::size_t((quint64(quintptr(Nombre)) * 0x9E3779B97F4A7C15ULL) >> 32) & mascara;
    while (Lugares[i].Literal && Lugares[i].Literal != Nombre)
        i = (i + 1) & mascara;
    return Lugares[i];
}

} // namespace

TField *TReglasDocumento::Campo(const TQVNTable &Tabla, TCamposHallados &Hallados, const char *Nombre)
{
    // The rules name the fields many times for each line: the field a name found serves again while the
    // table holds it at the same place under that name (an opening may make its fields anew). The name kept
    // shares the field's own storage until the field is named anew, and a text in that storage is that name.
    std::vector<TCampoHallado> &lugares = Hallados.Lugares;
    if (!lugares.empty()) {
        const TCampoHallado &c = LugarLiteral(lugares, Nombre);
        if (c.Literal && c.Posicion < Tabla.FieldCount() && Tabla.Fields(c.Posicion) == c.Campo) {
            const QString &nombre = c.Campo->FieldName();
            if ((nombre.constData() == c.Nombre.constData() && nombre.size() == c.Nombre.size()) || nombre == c.Nombre)
                return c.Campo;
        }
    }
    TField *campo = Tabla.FieldByName(QString::fromUtf8(Nombre));
    const std::vector<TField *> &campos = Tabla.FieldList();
    if (2 * (Hallados.Usados + 1) > qsizetype(lugares.size())) {
        std::vector<TCampoHallado> mayor(lugares.empty() ? 64 : 2 * lugares.size());
        for (TCampoHallado &c : lugares)
            if (c.Literal)
                LugarLiteral(mayor, c.Literal) = std::move(c);
        lugares.swap(mayor);
    }
    TCampoHallado &c = LugarLiteral(lugares, Nombre);
    if (!c.Literal)
        ++Hallados.Usados;
    c = {Nombre, campo, int(std::find(campos.begin(), campos.end(), campo) - campos.begin()), campo->FieldName()};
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
