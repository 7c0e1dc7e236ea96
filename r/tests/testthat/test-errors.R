# Arguments that are not percentages, and lengths that do not recycle, are R errors that say
# what is wrong, from every function.
kClassifiers <- list(classify = classify, memberships = memberships,
                     texture_class = texture_class)

test_that("text, factors, lists, truth values and other types are refused", {
  bad <- list(
    list(value = c("40", "45"), message = 'holds text ("40"); give numbers'),
    list(value = character(), message = "holds text; give numbers"),
    list(value = factor(c(40, 45)), message = "is a factor; give numbers"),
    list(value = list(40, 45), message = "is a list; give a numeric vector"),
    list(value = data.frame(sand = 40), message = "is a data frame; give one of its columns"),
    list(value = c(TRUE, NA), message = "holds truth values (TRUE, FALSE); give numbers"),
    list(value = 40+0i, message = "is of type complex; give numbers"),
    list(value = as.Date("2026-12-26"), message = "is of class Date; give numbers"),
    list(value = NULL, message = "is NULL; give numbers"),
    list(value = as.raw(40), message = "is of type raw; give numbers"))
  for (name in names(kClassifiers)) {
    classifier <- kClassifiers[[name]]
    for (case in bad) {
      expect_error(classifier(case$value, 20), paste("sand", case$message), fixed = TRUE,
                   label = name)
      expect_error(classifier(20, case$value), paste("clay", case$message), fixed = TRUE,
                   label = name)
    }
  }
  expect_error(fixed_field("40"), 'x holds text ("40"); give numbers', fixed = TRUE)
  expect_error(fixed_field(factor(1)), "x is a factor", fixed = TRUE)
  expect_error(fixed_field(list(1)), "x is a list", fixed = TRUE)
})

test_that("lengths that do not recycle are refused", {
  for (name in names(kClassifiers)) {
    expect_error(kClassifiers[[name]](1:3, c(1, 2)),
                 "sand has 3 values and clay 2: give as many of each, or a single value for either",
                 fixed = TRUE, label = name)
    expect_error(kClassifiers[[name]](numeric(), c(1, 2)), "sand has 0 values and clay 2",
                 fixed = TRUE, label = name)
  }
})

test_that("the error names the user's call", {
  error <- tryCatch(classify("40", 20), error = identity)
  expect_identical(deparse(conditionCall(error)), 'classify("40", 20)')
  error <- tryCatch(read_samples(1), error = identity)
  expect_identical(deparse(conditionCall(error)), "read_samples(1)")
})
