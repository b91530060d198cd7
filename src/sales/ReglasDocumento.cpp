#include "ReglasDocumento.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>

#include <algorithm>

namespace qvn {

TReglasDocumento::TReglasDocumento(TQVNTable *Cabecera_, TQVNTable *Lineas_) : Cabecera(Cabecera_), Lineas(Lineas_)
{}

TField *TReglasDocumento::Campo(const TQVNTable &Tabla, TCamposHallados &Hallados, const char *Nombre)
{
    // The rules name the fields many times for each line: the field a name found serves again while the
    // table holds it at the same place under that name (an opening may make its fields anew). The name kept
    // shares the field's own storage until the field is named anew, and a text in that storage is that name.
    if (const auto hallado = Hallados.constFind(Nombre); hallado != Hallados.cend()) {
        const TCampoHallado &c = *hallado;
        if (c.Posicion < Tabla.FieldCount() && Tabla.Fields(c.Posicion) == c.Campo) {
            const QString &nombre = c.Campo->FieldName();
            if ((nombre.constData() == c.Nombre.constData() && nombre.size() == c.Nombre.size()) || nombre == c.Nombre)
                return c.Campo;
        }
    }
    TField *campo = Tabla.FieldByName(QString::fromUtf8(Nombre));
    const std::vector<TField *> &campos = Tabla.FieldList();
    Hallados.insert(Nombre,
                    {campo, int(std::find(campos.begin(), campos.end(), campo) - campos.begin()), campo->FieldName()});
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
