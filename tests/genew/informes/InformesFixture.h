// A company database holding the table of stored reports and queries (FILTRO).
#pragma once

#include <support/datos/ModuloFixture.h>

namespace qvn::test {

class InformesFixture : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Empresa("CREATE TABLE FILTRO (NombreTabla VARCHAR(100) NOT NULL, Descripcion VARCHAR(100) NOT NULL, "
                "Filtro TEXT NULL, Instrucciones TEXT NULL, CONSTRAINT FILTRO_Clave1 PRIMARY KEY (NombreTabla, "
                "Descripcion))");
    }
};

} // namespace qvn::test
