test_that("fixed_field writes each stored value as the report's 5-character field", {
  cases <- data.frame(
    value = c(40, 0.5, -0.5, 9.96, 99.96, -99.9, 12.25, -0.25, 0.35, 999.95, -0.0, -0.04,
              1e-40, 1000, -100, 999.94, Inf, -Inf, 3L),
    field = c(" 40.0", "  0.5", " -0.5", " 10.0", "100.0", "-99.9", " 12.3", " -0.3", "  0.3",
              "*****", "  0.0", "  0.0", "*****", "*****", "*****", "999.9", "*****", "*****",
              "  3.0"))
  expect_identical(fixed_field(cases$value), cases$field)
  expect_identical(fixed_field(c(NA, NaN, 1)), c(NA, NA, "  1.0"))
  expect_identical(fixed_field(7L), "  7.0")
  expect_identical(fixed_field(numeric()), character())
})
