library(testthat)
library(grainmap)

test_check("grainmap")
