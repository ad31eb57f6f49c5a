// A painted shape (`FormaPintada`) as the rows of rectangles a window system's region is made of: a pixel
// belongs to the shape when its centre lies inside the rounded rectangle; rows of the same width are joined.
// Pure.
#pragma once

#include <vector>

#include "plataforma/janelas.hpp"

namespace vozelo::plataforma {

std::vector<Retangulo> faixas_da_forma(const FormaPintada& forma);

}  // namespace vozelo::plataforma
